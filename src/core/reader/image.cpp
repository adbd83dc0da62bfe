#include "core/reader/image.h"

#include <cstring>

#include "core/stops.h"

namespace quolvex {

void Image::ShortRead() { Fail("the scenario ends inside an instruction"); }

std::string_view Image::ReadCString() {
  if (cursor >= size_) ShortRead();
  const std::uint8_t* start = data_ + cursor;
  const auto* zero = static_cast<const std::uint8_t*>(
      std::memchr(start, 0, static_cast<std::size_t>(size_ - cursor)));
  if (zero == nullptr) Fail("a string runs to the end of the scenario without its 0x00");
  const auto length = static_cast<std::int32_t>(zero - start);
  cursor += length + 1;
  return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(length)};
}

std::int32_t Image::Int32At(std::int64_t offset) const {
  if (offset < 0 || offset + 4 > size_) ShortRead();
  const std::uint8_t* p = data_ + offset;
  const std::uint32_t word =
      p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(word);
}

}  // namespace quolvex
