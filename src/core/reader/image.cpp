#include "reader/image.h"

#include <cstring>

#include "stops.h"

namespace quolvex {

void Image::ShortRead() { Error("the scenario ends inside an instruction"); }

std::string_view Image::ReadCString() {
  if (curpos >= size_) ShortRead();
  const std::uint8_t* start = data_ + curpos;
  const auto* zero = static_cast<const std::uint8_t*>(
      std::memchr(start, 0, static_cast<std::size_t>(size_ - curpos)));
  if (zero == nullptr) Error("a string runs to the end of the scenario without its 0x00");
  const auto length = static_cast<std::int32_t>(zero - start);
  curpos += length + 1;
  return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(length)};
}

std::int32_t Image::ReadInt(std::int64_t offset) const {
  if (offset < 0 || offset + 4 > size_) ShortRead();
  const std::uint8_t* p = data_ + offset;
  const std::uint32_t word =
      p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(word);
}

}  // namespace quolvex
