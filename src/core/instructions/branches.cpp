// Conditional and unconditional jumps, calls, jumps and calls by number, and
// returns. A jump line ends with the placeholder that the fix-up pass fills.
#include "instructions/conditions.h"
#include "instructions/forms.h"
#include "instructions/handlers.h"
#include "reader/operands.h"

namespace quolvex {
namespace {

// Ends a jump line: the placeholder, and a fix-up for headpos + target.
void AppendJumpTarget(Conversion& c, std::int32_t target) {
  SeenSaveLog(c, kJumpPlaceholder);
  const auto absolute = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.img.headpos) +
                                                  static_cast<std::uint32_t>(target));
  c.adr.SeenPushAdrJump(absolute);
  c.isAdrWrite = true;
}

}  // namespace

void D15(Conversion& c) {
  SeenSaveLog(c, "jump1 ");
  DecodeConditions(c);
  AppendJumpTarget(c, GetInt(c));
}

void D1b(Conversion& c) {
  const std::int32_t target = GetInt(c);
  SeenSaveLog(c, "call ");
  AppendJumpTarget(c, target);
}

void D1c(Conversion& c) {
  const std::int32_t target = GetInt(c);
  SeenSaveLog(c, "jump3 ");
  AppendJumpTarget(c, target);
}

void D16(Conversion& c) {
  c.subcmd = c.img.ReadByte();
  // Read before the sub-opcode is examined: its marker precedes the command.
  const std::int32_t number = ReadValue(c);
  if (c.subcmd == 0x01) {
    SeenSaveLog(c, "jump2 %d\n", number);
  } else if (c.subcmd == 0x02) {
    SeenSaveLog(c, "call2 %d\n", number);
  } else {
    NoSuchSubOpcode(c);
  }
}

void D20(Conversion& c) {
  static constexpr Form kForms[] = {{0x01, "", "return_local\n"}, {0x02, "", "ret\n"}};
  DecodeForm(c, kForms);
}

}  // namespace quolvex
