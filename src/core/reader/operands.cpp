#include "reader/operands.h"

#include <string>

#include "stops.h"

namespace quolvex {

std::int32_t ReadValue(Conversion& c) {
  const std::uint8_t first = c.img.Peek();
  const int length = ValueLength(first);
  const std::uint8_t* bytes = c.img.Take(length);
  // The byte right after the first is the least significant; arithmetic is
  // modulo 2^32, so the high bits of long operands fall off the top.
  std::uint32_t rest = 0;
  for (int k = length - 1; k >= 1; --k) rest = rest * 256u + bytes[k];
  const auto number = static_cast<std::int32_t>(rest * 16u + (first & 0x0Fu));
  if ((first & 0x80) != 0) {
    SeenSaveLog(c, " vg[%d] ", number);
    return 0;
  }
  return number;
}

std::int32_t GetInt(Conversion& c) {
  const std::uint8_t* b = c.img.Take(4);
  const std::uint32_t word =
      b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return static_cast<std::int32_t>(word);
}

std::string_view Flag_GetStr(std::int32_t index, char (&buffer)[4]) {
  if (index < 0 || index > 99) {
    Error("string-variable index " + std::to_string(index) + " is outside 0 to 99");
  }
  buffer[0] = 's';
  if (index < 10) {
    buffer[1] = static_cast<char>('0' + index);
    return {buffer, 2};
  }
  buffer[1] = static_cast<char>('0' + index / 10);
  buffer[2] = static_cast<char>('0' + index % 10);
  return {buffer, 3};
}

}  // namespace quolvex
