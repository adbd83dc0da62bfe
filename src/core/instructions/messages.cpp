// Message control, message text and the skipped instructions. A skipped
// instruction is read in full so that decoding stays in step; a variable
// reference among its discarded operands still leaves its marker.
#include <cstdint>

#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"

namespace quolvex {
namespace {

// The skipped instructions: each row an opcode and the layout of one of
// its sub-opcodes.
struct SkippedForm {
  std::uint8_t opcode;
  Form form;
};

constexpr SkippedForm kSkippedForms[] = {
    {0x31, {0x02, "", kNoLine}},  {0x63, {0x20, "bx", kNoLine}}, {0x6d, {0x02, "xxx", kNoLine}},
    {0x6d, {0x03, "", kNoLine}},  {0x6d, {0x20, "", kNoLine}},   {0x6d, {0x21, "", kNoLine}},
    {0x73, {0x1D, "x", kNoLine}}, {0x73, {0x2D, "x", kNoLine}},
};

}  // namespace

void DecodeMessageBreak(Decoding& d) {
  static constexpr Format kBreak = "\\\n";
  d.script.Append(kBreak);
}

void DecodeMessageClear(Decoding& d) {
  static constexpr Form kForms[] = {{0x01, "", "$\n"}, {0x02, "", "$\n"}};
  DecodeForm(d, kForms);
}

void DecodeMessageHide(Decoding& d) {
  static constexpr Form kForms[] = {{0x01, "", "msg_hide\n"}};
  DecodeForm(d, kForms);
}

void DecodeSkipped(Decoding& d) {
  d.subOpcode = d.image.ReadByte();
  for (const SkippedForm& row : kSkippedForms) {
    if (row.opcode == d.opcode && row.form.sub == d.subOpcode) {
      RunForm(d, row.form);
      return;
    }
  }
  NoSuchSubOpcode(d);
}

// The text is converted straight behind the pending line, sparing a copy of
// every message; with its line feed it is one piece for the rewrites.
void DecodeMessageText(Decoding& d) {
  TextBuffer& piece = d.script.PieceBuffer();
  AppendText(d.image, d.script.line(), piece, '\n');
  d.script.EndPiece();
}

}  // namespace quolvex
