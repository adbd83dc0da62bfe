/*
 * Builds the texts that tell how a conversion ended and returns them as strings, so that printing
 * and the choice of stream stay with the caller. StopReport picks the wording by the outcome's
 * ending, and PrintsErrorLine sorts the same endings by whether the "Error" line goes with them,
 * so a new ending needs a place in both.
 */
#include "cli/command/outcome_texts.h"

#include <cstdio>

namespace quolvex {
namespace {

std::string ErrorReport(std::string_view inputName, std::int32_t offset, std::string_view reason) {
  char where[32];
  // The fixed text, eight hex digits and the final zero take 31 bytes, so 32 suffice; the name and
  // the reason can have any length and are appended to the string instead. Offset 18 prints as
  // 0x00000012.
  std::snprintf(where, sizeof where, ": error at offset 0x%08x: ", static_cast<unsigned>(offset));
  std::string report = "quolvex: ";
  report.append(inputName).append(where).append(reason).append("\n");
  return report;
}

// The assertion line, then where the run was: the instruction being decoded,
// or in the fix-up pass the jump target that could not be written.
std::string AssertionReport(std::string_view inputName, const Outcome& outcome) {
  char where[96];
  if (outcome.inFixUp) {
    std::snprintf(where, sizeof where,
                  ": assertion failed in the fix-up pass, jump to offset 0x%08x",
                  static_cast<unsigned>(outcome.jumpTarget));
  } else {
    std::snprintf(where, sizeof where, ": assertion failed at offset 0x%08x",
                  static_cast<unsigned>(outcome.offset));
  }
  std::string report = "Assertion failed: ";
  // Appending a null pointer would be undefined, so a missing expression becomes an empty text.
  report.append(outcome.expression != nullptr ? outcome.expression : "")
      .append(", file quolvex, line ")
      .append(std::to_string(outcome.line))
      .append("\nquolvex: ")
      .append(inputName)
      .append(where)
      .append("\n");
  return report;
}

}  // namespace

std::string Banner(std::string_view inputName) {
  std::string banner = "quolvex ... ";
  banner.append(inputName).append("\n");
  return banner;
}

std::string StopReport(std::string_view inputName, const Outcome& outcome) {
  switch (outcome.ending) {
    case Outcome::Ending::kConverted:
      return std::string();
    case Outcome::Ending::kErrorStop:
      return ErrorReport(inputName, outcome.offset, outcome.reason);
    case Outcome::Ending::kOutOfMemory:
      return ErrorReport(inputName, outcome.offset, "out of memory");
    case Outcome::Ending::kAssertionStop:
      return AssertionReport(inputName, outcome);
  }
  // Reached only by a value that is none of the enumerators.
  return std::string();
}

bool PrintsErrorLine(const Outcome& outcome) {
  return outcome.ending == Outcome::Ending::kErrorStop ||
         outcome.ending == Outcome::Ending::kOutOfMemory;
}

}  // namespace quolvex
