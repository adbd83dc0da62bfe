// The sequence filters: after each instruction that the decode loop decodes,
// they commit its pending line, discard it, or discard it and consume a
// known run of following instructions.
#pragma once

#include <string_view>

#include "core/conversion.h"

namespace quolvex {

// The filter step of a line that may begin with a signature: applies the
// first rule that it matches, or commits it if it matches none.
void ApplyFilterRules(Conversion& c);

// Whether a rule's signature may begin with `letter`: every signature
// begins with "jump1 " or "var " (checked where the rules are).
constexpr bool MayStartASignature(char letter) { return letter == 'j' || letter == 'v'; }

// One filter step; ends with the pending line committed or discarded. Most
// lines begin with no signature's first letter and are committed here,
// inline.
inline void FilterStep(Conversion& c) {
  const std::string_view line = c.pending.text();
  if (!line.empty() && MayStartASignature(line[0])) {
    ApplyFilterRules(c);
    return;
  }
  CommitLine(c);
}

// Decodes one instruction, requires its text to begin with `expectation`
// (or, for an empty `expectation`, to be empty), then discards it.
void SkipExpectedInstruction(Conversion& c, std::string_view expectation);

}  // namespace quolvex
