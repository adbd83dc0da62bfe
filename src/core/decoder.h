// The decode loop and the opcode dispatch.
#pragma once

#include "core/conversion.h"

namespace quolvex {

// The decode loop: from the code start to the filter step that follows the
// end instruction.
void Decode(Conversion& c);

// Decodes exactly one instruction at the cursor: records its address-map
// entry, reads its opcode and runs its handler.
void DecodeInstruction(Conversion& c);

}  // namespace quolvex
