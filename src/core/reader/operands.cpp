#include "core/reader/operands.h"

#include "core/base/stops.h"
#include "core/output/format.h"

namespace quolvex {

namespace {

// For each length field, the bits of the bytes after the first that the
// operand holds.
constexpr std::uint64_t kFollowingBytes[8] = {
    0, 0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF,
};

}  // namespace

ValueOperand ReadValueOperand(Image& image) {
  // Where the window holds eight bytes, the operand is taken from them in
  // one word, without a loop over its bytes.
  std::uint64_t word = 0;
  if (image.PeekWord(word)) {
    const auto first = static_cast<std::uint8_t>(word);
    const int length = ValueLength(first);
    image.Take(length);
    const auto rest = static_cast<std::uint32_t>(word >> 8 & kFollowingBytes[length]);
    return {static_cast<std::int32_t>(rest * 16u + (first & 0x0Fu)), (first & 0x80) != 0};
  }
  // Near the window's end, byte by byte.
  const std::uint8_t first = image.Peek();
  const int length = ValueLength(first);
  const std::uint8_t* bytes = image.Take(length);
  // The byte right after the first is the least significant; arithmetic is
  // modulo 2^32, so the high bits of long operands fall off the top.
  std::uint32_t rest = 0;
  for (int k = length - 1; k >= 1; --k) rest = rest * 256u + bytes[k];
  return {static_cast<std::int32_t>(rest * 16u + (first & 0x0Fu)), (first & 0x80) != 0};
}

void AppendReferenceMarker(PendingLine& line, std::int32_t variable) {
  static constexpr Format kReferenceMarker = " vg[%d] ";
  line.Append(kReferenceMarker, {variable});
}

std::string_view StringVariableName(std::int32_t index, char (&buffer)[4]) {
  if (index < 0 || index > 99) {
    StopWithError("string-variable index %d is outside 0 to 99", index);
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
