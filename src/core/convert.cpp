// The conversion driver: sets up a conversion, runs the decode loop and the
// fix-up pass, hands the output to the sink, and turns the way it ended
// into what the run prints.
#include "core/convert.h"

#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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

ConversionEnd OutOfMemory(std::string_view inputName, std::int32_t offset) {
  ConversionEnd end;
  end.status = kRejected;
  end.stderrText = ErrorReport(inputName, offset, "out of memory");
  end.errorLine = true;
  end.outOfMemory = true;
  return end;
}

// The conversion state, or null when there is no room for its tables.
template <class... Args>
std::unique_ptr<Conversion> NewConversion(Args&&... args) {
  try {
    return std::make_unique<Conversion>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Runs the conversion `c` into `sink`, to which it belongs.
ConversionEnd Run(Conversion& c, std::string_view inputName, ScriptSink& sink) {
  ConversionEnd end;
  try {
    Decode(c);
    c.patchKnownJumps = false;
    c.addresses.PatchJumps(c.output, c.sinkBytes, c.sink);
  } catch (const ErrorStop& stop) {
    UnpatchAfterStop(c);
    end.status = kRejected;
    end.stderrText = ErrorReport(inputName, c.instructionStart, stop.reason);
    end.errorLine = true;
  } catch (const AssertionStop& stop) {
    // The fix-up pass turns back what it must itself.
    if (!stop.inFixUp) UnpatchAfterStop(c);
    end.status = kAssertionFailed;
    end.stderrText = AssertionReport(inputName, c.instructionStart, stop);
  } catch (const std::bad_alloc&) {
    UnpatchAfterStop(c);
    return OutOfMemory(inputName, c.instructionStart);
  }
  // A stop loses the pending line of the instruction it stopped.
  DropPendingLine(c);
  if (c.sink != nullptr) {
    FlushCommitted(c);
  } else {
    sink.Write(c.committed());
  }
  return end;
}

// The conversion of an image in memory, its script in memory too;
// `listing`, when given, receives the listing of every decoded instruction.
ConversionResult InMemory(std::string_view image, std::string_view inputName,
                          std::vector<ListedInstruction>* listing) {
  StringSink sink;
  const std::unique_ptr<Conversion> state = NewConversion(image, &sink, kOutputChunkBytes);
  const ConversionEnd end = state ? Run(*state, inputName, sink) : OutOfMemory(inputName, 0);
  if (listing != nullptr && state && !end.outOfMemory) {
    *listing = ListInstructions(state->addresses.entries(), image,
                                static_cast<std::size_t>(state->committedEnd()));
  }
  ConversionResult result;
  result.stdoutText = Banner(inputName);
  if (end.errorLine) result.stdoutText.append(kErrorLine);
  result.stderrText = end.stderrText;
  result.script = std::move(sink.script());
  result.status = end.status;
  return result;
}

}  // namespace

const std::string_view kErrorLine = "Error\n";

std::string Banner(std::string_view inputName) {
  std::string banner = "quolvex ... ";
  banner.append(inputName).append("\n");
  return banner;
}

ConversionEnd ConvertScenario(std::string_view image, std::string_view inputName, ScriptSink& sink,
                              std::size_t chunkBytes) {
  const std::unique_ptr<Conversion> state = NewConversion(image, &sink, chunkBytes);
  return state ? Run(*state, inputName, sink) : OutOfMemory(inputName, 0);
}

ConversionEnd ConvertScenario(ScenarioSource& source, std::string_view inputName, ScriptSink& sink,
                              std::size_t chunkBytes, std::size_t windowBytes) {
  const std::unique_ptr<Conversion> state = NewConversion(source, windowBytes, &sink, chunkBytes);
  return state ? Run(*state, inputName, sink) : OutOfMemory(inputName, 0);
}

ConversionResult ConvertScenario(std::string_view image, std::string_view inputName) {
  return InMemory(image, inputName, nullptr);
}

Listing ConvertAndList(std::string_view image, std::string_view inputName) {
  Listing listing;
  listing.result = InMemory(image, inputName, &listing.instructions);
  return listing;
}

}  // namespace quolvex
