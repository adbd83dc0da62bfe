// The conversion driver: sets up a conversion, runs the decode loop and the
// fix-up pass, and turns the way it ended into what the run prints.
#include "core/convert.h"

#include <cstdio>
#include <memory>
#include <new>

#include "core/conversion.h"
#include "core/decoder.h"
#include "core/listing.h"
#include "core/stops.h"

namespace quolvex {
namespace {

std::string ErrorReport(std::string_view inputName, std::int32_t offset,
                        const std::string& reason) {
  char where[32];
  std::snprintf(where, sizeof where, ": error at offset 0x%06x: ", static_cast<unsigned>(offset));
  std::string report = "quolvex: ";
  report.append(inputName).append(where).append(reason).append("\n");
  return report;
}

// The assertion line, then where the run was: the instruction being decoded,
// or in the fix-up pass the jump target that could not be patched.
std::string AssertionReport(std::string_view inputName, std::int32_t instructionStart,
                            const AssertionStop& stop) {
  char where[96];
  if (stop.inFixUp) {
    std::snprintf(where, sizeof where,
                  ": assertion failed in the fix-up pass, jump to offset 0x%06x",
                  static_cast<unsigned>(stop.jumpTarget));
  } else {
    std::snprintf(where, sizeof where, ": assertion failed at offset 0x%06x",
                  static_cast<unsigned>(instructionStart));
  }
  std::string report = "Assertion failed: ";
  report.append(stop.expression)
      .append(", file quolvex, line ")
      .append(std::to_string(stop.line))
      .append("\nquolvex: ")
      .append(inputName)
      .append(where)
      .append("\n");
  return report;
}

// `writable`, when given, holds `image` and receives the output. `listing`,
// when given, receives the listing of every decoded instruction.
ConversionResult Convert(std::string_view image, std::string* writable, std::string_view inputName,
                         std::vector<ListedInstruction>* listing = nullptr) {
  ConversionResult result;
  result.stdoutText.append("quolvex ... ").append(inputName).append("\n");
  std::unique_ptr<Conversion> state;
  try {
    state = std::make_unique<Conversion>(image, writable);
  } catch (const std::bad_alloc&) {  // no room for the tables
    result.stdoutText.append("Error\n");
    result.stderrText = ErrorReport(inputName, 0, "out of memory");
    result.status = kRejected;
    return result;
  }
  Conversion& c = *state;
  try {
    Decode(c);
    c.addresses.PatchJumps(c.output);
  } catch (const ErrorStop& stop) {
    result.stdoutText.append("Error\n");
    result.stderrText = ErrorReport(inputName, c.instructionStart, stop.reason);
    result.status = kRejected;
  } catch (const AssertionStop& stop) {
    result.stderrText = AssertionReport(inputName, c.instructionStart, stop);
    result.status = kAssertionFailed;
  } catch (const std::bad_alloc&) {
    result.stdoutText.append("Error\n");
    result.stderrText = ErrorReport(inputName, c.instructionStart, "out of memory");
    result.status = kRejected;
  }
  // A stop loses the pending line of the instruction it stopped.
  c.output.Truncate(c.pending.committed());
  if (listing != nullptr) {
    *listing = ListInstructions(c.addresses.entries(), image, c.output.size());
  }
  if (c.output.writingOver()) {
    writable->resize(c.output.size());
    result.script = std::move(*writable);
  } else {
    result.script = c.output.Release();
  }
  return result;
}

}  // namespace

ConversionResult ConvertScenario(std::string_view image, std::string_view inputName) {
  return Convert(image, nullptr, inputName);
}

std::size_t OutputHeadroom(std::size_t imageSize) {
  constexpr std::size_t kLeastHeadroom = 256;
  return imageSize / 16 + kLeastHeadroom;
}

Listing ConvertAndList(std::string_view image, std::string_view inputName) {
  Listing listing;
  listing.result = Convert(image, nullptr, inputName, &listing.instructions);
  return listing;
}

ConversionResult ConvertScenarioInPlace(std::string buffer, std::size_t imageStart,
                                        std::string_view inputName) {
  const std::string_view image = std::string_view(buffer).substr(imageStart);
  return Convert(image, &buffer, inputName);
}

}  // namespace quolvex
