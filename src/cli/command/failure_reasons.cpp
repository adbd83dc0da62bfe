/*
 * Reduces a finished file's result to one reason, testing its fields in a fixed order: the status,
 * the refusal, the memory flag, a stop of the conversion, then a file error. The first that
 * applies decides. Only a stop of the conversion has an offset to tell, so OfOutcome words its
 * three texts separately, while Same repeats one text for the rest.
 */
#include "cli/command/failure_reasons.h"

#include <cstdio>

#include "cli/command/file_texts.h"

namespace quolvex {
namespace {

using Side = FailureReason::Side;

FailureReason Same(Side side, const std::string& reason) { return {side, reason, reason, reason}; }

// The cast to unsigned prints a negative offset as its 32-bit pattern: -1 gives 0xffffffff.
std::string Hex(std::int32_t offset) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(offset));
  return hex;
}

FailureReason OfOutcome(const Outcome& outcome) {
  if (outcome.ending == Outcome::Ending::kOutOfMemory) {
    return {Side::kInput, "out of memory",
            "error at offset " + Hex(outcome.offset) + ": out of memory", "out of memory"};
  }
  if (outcome.ending == Outcome::Ending::kErrorStop) {
    return {Side::kDamaged, "error: " + outcome.reason,
            "error at offset " + Hex(outcome.offset) + ": " + outcome.reason, outcome.reason};
  }
  // A std::string must not be built from a null pointer, so a missing expression becomes an empty
  // text.
  const std::string expression = outcome.expression != nullptr ? outcome.expression : "";
  const std::string where = outcome.inFixUp
                                ? " in the fix-up pass, jump to offset " + Hex(outcome.jumpTarget)
                                : " at offset " + Hex(outcome.offset);
  return {Side::kDamaged, "assertion failed: " + expression,
          "assertion failed" + where + ": " + expression, "assertion failed: " + expression};
}

}  // namespace

std::optional<FailureReason> FailureOf(const FileResult& result) {
  if (result.status == kSuccess) return std::nullopt;
  switch (result.refusal) {
    case Refusal::kNone:
      break;
    case Refusal::kUnknownOption:
      return Same(Side::kInput, "unknown option");
    case Refusal::kNoOutputName:
      return Same(Side::kInput, "no output name: the file name has no '.'");
    case Refusal::kUnreadableInput:
    case Refusal::kFolderNotWalked:
    case Refusal::kWildcardNotExpanded:
    case Refusal::kOutputRefused:
      break;  // the error says why
  }
  if (result.outOfMemory) return Same(Side::kInput, "out of memory");
  // Tested before result.error: a file that has both a stop and an error is told by its stop.
  if (result.outcome && !result.outcome->converted()) return OfOutcome(*result.outcome);
  if (result.error) {
    // Only a failed read blames the input; a failed create, write or rename blames the output.
    return Same(result.error->action == FileAction::kRead ? Side::kInput : Side::kOutput,
                FileErrorReason(*result.error));
  }
  return Same(Side::kInput, "failed");
}

}  // namespace quolvex
