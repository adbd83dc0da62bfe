// The sequence filters: after each instruction that the decode loop decodes,
// they commit its pending line, discard it, or discard it and consume a
// known run of following instructions.
#pragma once

#include <string_view>

#include "conversion.h"

namespace quolvex {

// The filter step of a line that may begin with a signature: applies the
// first rule that it matches, or commits it if it matches none.
void ApplyFilterRules(Conversion& c);

// One filter step; ends with the pending line committed or discarded. Every
// signature begins with "jump1 " or "var ", so most lines are committed here,
// inline.
inline void FilterStep(Conversion& c) {
  const std::string_view line = c.savelog.text();
  if (!line.empty() && (line[0] == 'j' || line[0] == 'v')) {
    ApplyFilterRules(c);
    return;
  }
  SeenSaveLogWrite(c);
}

// Decodes one instruction, requires its text to begin with `pSig` (or, for
// an empty `pSig`, to be empty), then discards it.
void DecodeSkip(Conversion& c, std::string_view pSig);

}  // namespace quolvex
