// Conditional and unconditional jumps, calls, jumps and calls by number, and
// returns. A jump line ends with the placeholder that the fix-up pass fills.
#include "core/instructions/conditions.h"
#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"

namespace quolvex {
namespace {

// Ends a jump line: the placeholder, and a fix-up for codeStart + target.
void AppendJumpTarget(Decoding& d, std::int32_t target) {
  const auto absolute = static_cast<std::int32_t>(static_cast<std::uint32_t>(d.image.codeStart) +
                                                  static_cast<std::uint32_t>(target));
  d.script.AppendJumpPlaceholder(absolute);
}

}  // namespace

void DecodeConditionalJump(Decoding& d) {
  static constexpr Format kJump1 = "jump1 ";
  d.script.Append(kJump1);
  DecodeConditions(d);
  AppendJumpTarget(d, d.image.ReadInt32());
}

void DecodeCall(Decoding& d) {
  static constexpr Format kCall = "call ";
  const std::int32_t target = d.image.ReadInt32();
  d.script.Append(kCall);
  AppendJumpTarget(d, target);
}

void DecodeJump(Decoding& d) {
  static constexpr Format kJump3 = "jump3 ";
  const std::int32_t target = d.image.ReadInt32();
  d.script.Append(kJump3);
  AppendJumpTarget(d, target);
}

void DecodeJumpByNumber(Decoding& d) {
  static constexpr Format kJump2 = "jump2 %d\n";
  static constexpr Format kCall2 = "call2 %d\n";
  d.subOpcode = d.image.ReadByte();
  // Read before the sub-opcode is examined: its marker precedes the command.
  const std::int32_t number = ReadValue(d);
  if (d.subOpcode == 0x01) {
    d.script.Append(kJump2, number);
  } else if (d.subOpcode == 0x02) {
    d.script.Append(kCall2, number);
  } else {
    NoSuchSubOpcode(d);
  }
}

void DecodeReturn(Decoding& d) {
  static constexpr Form kForms[] = {{0x01, "", "return_local\n"}, {0x02, "", "ret\n"}};
  DecodeForm(d, kForms);
}

}  // namespace quolvex
