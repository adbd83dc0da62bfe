// The integer operand encodings.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/conversion.h"

namespace quolvex {

// A packed value operand of 0 to 7 bytes. A variable reference appends its
// marker " vg[N] " to the pending line now and reads as 0.
std::int32_t ReadValue(Conversion& c);

// The length field of the value operand at the cursor: the bytes it occupies.
inline int ValueLength(std::uint8_t first) { return (first >> 4) & 0x07; }

// "s%d" for a string-variable index 0 to 99; any other index is an error.
std::string_view StringVariableName(std::int32_t index, char (&buffer)[4]);

}  // namespace quolvex
