// The conversion driver: sets up a conversion, runs the decode loop and the
// fix-up pass, and turns the way it ended into what the run prints.
#include "core/convert.h"

#include <cstdio>
#include <memory>
#include <new>

#include "core/conversion.h"
#include "core/decoder.h"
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

// `writable`, when given, holds `image` and receives the output.
ConversionResult Convert(std::string_view image, std::string* writable,
                         std::string_view inputName) {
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
    result.stderrText.append("Assertion failed: ")
        .append(stop.expression)
        .append(", file quolvex, line ")
        .append(std::to_string(stop.line))
        .append("\n");
    result.status = kAssertionFailed;
  } catch (const std::bad_alloc&) {
    result.stdoutText.append("Error\n");
    result.stderrText = ErrorReport(inputName, c.instructionStart, "out of memory");
    result.status = kRejected;
  }
  // A stop loses the pending line of the instruction it stopped.
  c.output.Truncate(c.pending.committed());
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

ConversionResult ConvertScenarioInPlace(std::string buffer, std::size_t imageStart,
                                        std::string_view inputName) {
  const std::string_view image = std::string_view(buffer).substr(imageStart);
  return Convert(image, &buffer, inputName);
}

}  // namespace quolvex
