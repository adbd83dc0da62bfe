// Message control, message text and the skipped instructions. A skipped
// instruction is read in full so that decoding stays in step; a variable
// reference among its discarded operands still leaves its marker.
#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"
#include "core/reader/text_operands.h"

namespace quolvex {

void DecodeMessageBreak(Conversion& c) { Append(c, "\\\n"); }

void DecodeMessageClear(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "", "$\n"}, {0x02, "", "$\n"}};
  DecodeForm(c, kForms);
}

void DecodeMessageHide(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "", "msg_hide\n"}};
  DecodeForm(c, kForms);
}

void DecodeSkipped31(Conversion& c) {
  static constexpr Form kForms[] = {{0x02, "", nullptr}};
  DecodeForm(c, kForms);
}

void DecodeSkipped63(Conversion& c) {
  static constexpr Form kForms[] = {{0x20, "bx", nullptr}};
  DecodeForm(c, kForms);
}

void DecodeSkipped6d(Conversion& c) {
  static constexpr Form kForms[] = {
      {0x02, "xxx", nullptr}, {0x03, "", nullptr}, {0x20, "", nullptr}, {0x21, "", nullptr}};
  DecodeForm(c, kForms);
}

void DecodeSkipped73(Conversion& c) {
  static constexpr Form kForms[] = {{0x1D, "x", nullptr}, {0x2D, "x", nullptr}};
  DecodeForm(c, kForms);
}

// The text is converted straight behind the pending line, sparing a copy of
// every message; with its line feed it is one piece for the rewrites.
void DecodeMessageText(Conversion& c) {
  TextBuffer& piece = c.pending.PieceBuffer();
  AppendText(c, piece);
  piece.push_back('\n');
  c.pending.EndPiece();
}

}  // namespace quolvex
