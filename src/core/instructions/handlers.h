// The instruction handlers. Each is called with the cursor on the byte after
// its opcode (held in `cmd`), reads the rest of its instruction and appends
// its text to the pending line; the decode loop commits or discards it.
#pragma once

#include "conversion.h"

namespace quolvex {

using Handler = void (*)(Conversion&);

void D00(Conversion& c);  // end instruction

// Message, text and skipped instructions.
void D01(Conversion& c);
void D02(Conversion& c);
void D03(Conversion& c);
void D04(Conversion& c);
void D31(Conversion& c);
void D63(Conversion& c);
void D6d(Conversion& c);
void D73(Conversion& c);
void Dfe_ff(Conversion& c);

// Conditions, branches and calls.
void D15(Conversion& c);
void D16(Conversion& c);
void D1b(Conversion& c);
void D1c(Conversion& c);
void D20(Conversion& c);

// Graphics.
void D0b(Conversion& c);
void D0c(Conversion& c);
void D13(Conversion& c);
void D17(Conversion& c);
void D64_6a(Conversion& c);

// Sound and waits.
void D0e(Conversion& c);
void D19(Conversion& c);

// Variables, strings, choices and system instructions.
void D37_57(Conversion& c);
void D58(Conversion& c);
void D59(Conversion& c);
void D5b(Conversion& c);
void D5c(Conversion& c);
void D60(Conversion& c);

}  // namespace quolvex
