// The instruction handlers. Each is called with the cursor on the byte after
// its opcode, reads the rest of its instruction and appends its text to the
// pending line; the decode loop commits or discards it.
#pragma once

#include "core/instructions/decoding.h"

namespace quolvex {

// Message and text instructions, and the skipped instructions (0x31, 0x63,
// 0x6d, 0x73), which are read in full and give no line.
void DecodeMessageBreak(Decoding& d);
void DecodeMessageClear(Decoding& d);
void DecodeMessageHide(Decoding& d);
void DecodeMessageText(Decoding& d);
void DecodeSkipped(Decoding& d);

// Conditions, branches and calls.
void DecodeConditionalJump(Decoding& d);
void DecodeJumpByNumber(Decoding& d);
void DecodeCall(Decoding& d);
void DecodeJump(Decoding& d);
void DecodeReturn(Decoding& d);

// Graphics.
void DecodeImage(Decoding& d);
void DecodeAnimation(Decoding& d);
void DecodeFade(Decoding& d);
void DecodeShake(Decoding& d);
void DecodeSkippedCopy(Decoding& d);
void DecodeEmptyInstruction(Decoding& d);
void DecodeImageCopy(Decoding& d);
void DecodeFlash(Decoding& d);

// Sound and waits.
void DecodeSound(Decoding& d);
void DecodeWait(Decoding& d);

// Variables, strings, choices and system instructions.
void DecodeAssignment(Decoding& d);
void DecodeChoice(Decoding& d);
void DecodeStringVariable(Decoding& d);
void DecodeVariableList(Decoding& d);
void DecodeSetting(Decoding& d);
void DecodeSystem(Decoding& d);

}  // namespace quolvex
