#include "core/reader/image.h"

#include "core/stops.h"

namespace quolvex {

void Image::ShortRead() { Fail("the scenario ends inside an instruction"); }

std::int32_t Image::Int32At(std::int64_t offset) const {
  if (offset < 0 || offset + 4 > size_) ShortRead();
  const std::uint8_t* p = data_ + offset;
  const std::uint32_t word =
      p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(word);
}

}  // namespace quolvex
