// The sequence filters: after each instruction that the decode loop decodes,
// they commit its pending line, discard it, or discard it and consume a
// known run of following instructions.
#pragma once

#include <string_view>

#include "conversion.h"

namespace quolvex {

// One filter step; ends with the pending line committed or discarded.
void FilterStep(Conversion& c);

// Decodes one instruction, requires its text to begin with `pSig` (or, for
// an empty `pSig`, to be empty), then discards it.
void DecodeSkip(Conversion& c, std::string_view pSig);

}  // namespace quolvex
