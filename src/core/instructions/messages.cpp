// Message control, message text and the skipped instructions. A skipped
// instruction is read in full so that decoding stays in step; a variable
// reference among its discarded operands still leaves its marker.
#include "instructions/forms.h"
#include "instructions/handlers.h"
#include "reader/text_operands.h"

namespace quolvex {

void D01(Conversion& c) { SeenSaveLog(c, "\\\n"); }

void D03(Conversion& c) { SeenSaveLog(c, "\\\n"); }

void D02(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "", "$\n"}, {0x02, "", "$\n"}};
  DecodeForm(c, kForms);
}

void D04(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "", "msg_hide\n"}};
  DecodeForm(c, kForms);
}

void D31(Conversion& c) {
  static constexpr Form kForms[] = {{0x02, "", nullptr}};
  DecodeForm(c, kForms);
}

void D63(Conversion& c) {
  static constexpr Form kForms[] = {{0x20, "bx", nullptr}};
  DecodeForm(c, kForms);
}

void D6d(Conversion& c) {
  static constexpr Form kForms[] = {
      {0x02, "xxx", nullptr}, {0x03, "", nullptr}, {0x20, "", nullptr}, {0x21, "", nullptr}};
  DecodeForm(c, kForms);
}

void D73(Conversion& c) {
  static constexpr Form kForms[] = {{0x1D, "x", nullptr}, {0x2D, "x", nullptr}};
  DecodeForm(c, kForms);
}

// The text is converted straight behind the pending line, sparing a copy of
// every message; with its line feed it is one piece for the rewrites.
void Dfe_ff(Conversion& c) {
  TextBuffer& piece = c.savelog.PieceBuffer();
  AppendText(c, piece);
  piece.push_back('\n');
  c.savelog.EndPiece();
}

}  // namespace quolvex
