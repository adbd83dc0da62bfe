// Condition expressions of the conditional jump.
#pragma once

#include "core/instructions/decoding.h"

namespace quolvex {

// Decodes one condition expression at the cursor, up to and including the
// ')' that brings the depth to 0 or below, and appends its condition text.
void DecodeConditions(Decoding& d);

}  // namespace quolvex
