// Conditional and unconditional jumps, calls, jumps and calls by number, and
// returns. A jump line ends with the placeholder that the fix-up pass fills.
#include "core/instructions/conditions.h"
#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"
#include "core/reader/operands.h"

namespace quolvex {
namespace {

// Ends a jump line: the placeholder, and a fix-up for codeStart + target.
void AppendJumpTarget(Conversion& c, std::int32_t target) {
  Append(c, kJumpPlaceholder);
  const auto absolute = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.image.codeStart) +
                                                  static_cast<std::uint32_t>(target));
  c.addresses.AddJump(absolute);
  c.pendingHasJump = true;
}

}  // namespace

void DecodeConditionalJump(Conversion& c) {
  Append(c, "jump1 ");
  DecodeConditions(c);
  AppendJumpTarget(c, c.image.ReadInt32());
}

void DecodeCall(Conversion& c) {
  const std::int32_t target = c.image.ReadInt32();
  Append(c, "call ");
  AppendJumpTarget(c, target);
}

void DecodeJump(Conversion& c) {
  const std::int32_t target = c.image.ReadInt32();
  Append(c, "jump3 ");
  AppendJumpTarget(c, target);
}

void DecodeJumpByNumber(Conversion& c) {
  c.subOpcode = c.image.ReadByte();
  // Read before the sub-opcode is examined: its marker precedes the command.
  const std::int32_t number = ReadValue(c);
  if (c.subOpcode == 0x01) {
    Append(c, "jump2 %d\n", number);
  } else if (c.subOpcode == 0x02) {
    Append(c, "call2 %d\n", number);
  } else {
    NoSuchSubOpcode(c);
  }
}

void DecodeReturn(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "", "return_local\n"}, {0x02, "", "ret\n"}};
  DecodeForm(c, kForms);
}

}  // namespace quolvex
