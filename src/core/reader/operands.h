// The integer operand encodings.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/output/pending_line.h"
#include "core/reader/image.h"

namespace quolvex {

// A packed value operand of 0 to 7 bytes: the number it holds, and whether
// it is a variable reference (whose number is the variable's).
struct ValueOperand {
  std::int32_t number;
  bool isReference;
};
ValueOperand ReadValueOperand(Image& image);

// Appends the marker " vg[N] " of variable N to `line`.
void AppendReferenceMarker(PendingLine& line, std::int32_t variable);

// A value operand as the instructions use it: a variable reference appends
// its marker to `line` at once and reads as 0.
inline std::int32_t ReadValue(Image& image, PendingLine& line) {
  const ValueOperand value = ReadValueOperand(image);
  if (!value.isReference) return value.number;
  AppendReferenceMarker(line, value.number);
  return 0;
}

// The length field of the value operand that begins with `first`: the bytes
// it occupies.
inline int ValueLength(std::uint8_t first) { return (first >> 4) & 0x07; }

// "s%d" for a string-variable index 0 to 99; any other index is an error.
std::string_view StringVariableName(std::int32_t index, char (&buffer)[4]);

}  // namespace quolvex
