// The instruction handlers. Each is called with the cursor on the byte after
// its opcode (held in `opcode`), reads the rest of its instruction and
// appends its text to the pending line; the decode loop commits or discards
// it.
#pragma once

#include "core/conversion.h"

namespace quolvex {

using Handler = void (*)(Conversion&);

// Message, text and skipped instructions.
void DecodeMessageBreak(Conversion& c);
void DecodeMessageClear(Conversion& c);
void DecodeMessageHide(Conversion& c);
void DecodeMessageText(Conversion& c);
void DecodeSkipped31(Conversion& c);
void DecodeSkipped63(Conversion& c);
void DecodeSkipped6d(Conversion& c);
void DecodeSkipped73(Conversion& c);

// Conditions, branches and calls.
void DecodeConditionalJump(Conversion& c);
void DecodeJumpByNumber(Conversion& c);
void DecodeCall(Conversion& c);
void DecodeJump(Conversion& c);
void DecodeReturn(Conversion& c);

// Graphics.
void DecodeImage(Conversion& c);
void DecodeAnimation(Conversion& c);
void DecodeFade(Conversion& c);
void DecodeShake(Conversion& c);
void DecodeSkippedCopy(Conversion& c);
void DecodeEmptyInstruction(Conversion& c);
void DecodeImageCopy(Conversion& c);
void DecodeFlash(Conversion& c);

// Sound and waits.
void DecodeSound(Conversion& c);
void DecodeWait(Conversion& c);

// Variables, strings, choices and system instructions.
void DecodeAssignment(Conversion& c);
void DecodeChoice(Conversion& c);
void DecodeStringVariable(Conversion& c);
void DecodeVariableList(Conversion& c);
void DecodeSetting(Conversion& c);
void DecodeSystem(Conversion& c);

}  // namespace quolvex
