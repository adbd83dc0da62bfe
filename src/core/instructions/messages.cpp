// Message control, message text and the skipped instructions. A skipped
// instruction is read in full so that decoding stays in step; a variable
// reference among its discarded operands still leaves its marker.
#include <cstdint>

#include "core/base/stops.h"
#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"

namespace quolvex {
namespace {

// The skipped instructions, by opcode: the layout of each sub-opcode.
constexpr Form kSkipped31[] = {{0x02, "", kNoLine}};
constexpr Form kSkipped63[] = {{0x20, "bx", kNoLine}};
constexpr Form kSkipped6d[] = {
    {0x02, "xxx", kNoLine}, {0x03, "", kNoLine}, {0x20, "", kNoLine}, {0x21, "", kNoLine}};
constexpr Form kSkipped73[] = {{0x1D, "x", kNoLine}, {0x2D, "x", kNoLine}};

struct SkippedInstruction {
  std::uint8_t opcode;
  const Form* forms;
  std::size_t count;
};

template <std::size_t N>
constexpr SkippedInstruction Skipped(std::uint8_t opcode, const Form (&forms)[N]) {
  return {opcode, forms, N};
}

constexpr SkippedInstruction kSkippedInstructions[] = {
    Skipped(0x31, kSkipped31),
    Skipped(0x63, kSkipped63),
    Skipped(0x6d, kSkipped6d),
    Skipped(0x73, kSkipped73),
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
  for (const SkippedInstruction& skipped : kSkippedInstructions) {
    if (skipped.opcode == d.opcode) {
      DecodeForm(d, skipped.forms, skipped.count);
      return;
    }
  }
  Fail("no instruction has opcode 0x%02x", d.opcode);  // not routed here by the decoder
}

// The text is converted straight behind the pending line, sparing a copy of
// every message; with its line feed it is one piece for the rewrites.
void DecodeMessageText(Decoding& d) {
  TextBuffer& piece = d.script.PieceBuffer();
  AppendText(d.image, d.script.line(), piece);
  piece.push_back('\n');
  d.script.EndPiece();
}

}  // namespace quolvex
