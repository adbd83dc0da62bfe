// Why a file of a run failed, in the words the summary and the report use:
// a damaged scenario (an error or assertion stop), its input, or its output.
#pragma once

#include <optional>
#include <string>

#include "cli/convert/convert_file.h"

namespace quolvex {

struct FailureReason {
  // The summary lists the damaged files first, then those whose input or
  // output failed.
  enum class Side { kDamaged, kInput, kOutput };
  Side side = Side::kDamaged;
  // The reason that files share: "error: no instruction has opcode 0x05",
  // "cannot write: No space left on device".
  std::string shared;
  // The reason of this file alone, where it happened included:
  // "error at offset 0x00000012: no instruction has opcode 0x05".
  std::string own;
  // The reason in the report, whose fields say the rest (the outcome, the
  // offset): "no instruction has opcode 0x05".
  std::string reported;
};

// Why `result` failed; nothing for a file whose status is 0.
std::optional<FailureReason> FailureOf(const FileResult& result);

}  // namespace quolvex
