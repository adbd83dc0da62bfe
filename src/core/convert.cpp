// The conversion driver: sets up a conversion, runs the decode loop and the
// fix-up pass, hands the output to the sink, and turns the way it ended
// into what the run prints.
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

ConversionEnd OutOfMemory(std::string_view inputName, std::int32_t offset) {
  ConversionEnd end;
  end.status = kRejected;
  end.stderrText = ErrorReport(inputName, offset, "out of memory");
  end.errorLine = true;
  end.outOfMemory = true;
  return end;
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
  std::unique_ptr<Conversion> state;
  try {
    state = std::make_unique<Conversion>(image, &sink, chunkBytes);
  } catch (const std::bad_alloc&) {  // no room for the tables
    return OutOfMemory(inputName, 0);
  }
  Conversion& c = *state;
  ConversionEnd end;
  try {
    Decode(c);
    c.addresses.PatchJumps(c.output, c.sinkBytes, c.sink);
  } catch (const ErrorStop& stop) {
    end.status = kRejected;
    end.stderrText = ErrorReport(inputName, c.instructionStart, stop.reason);
    end.errorLine = true;
  } catch (const AssertionStop& stop) {
    end.status = kAssertionFailed;
    end.stderrText.append("Assertion failed: ")
        .append(stop.expression)
        .append(", file quolvex, line ")
        .append(std::to_string(stop.line))
        .append("\n");
  } catch (const std::bad_alloc&) {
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

ConversionResult ConvertScenario(std::string_view image, std::string_view inputName) {
  StringSink sink;
  const ConversionEnd end = ConvertScenario(image, inputName, sink);
  ConversionResult result;
  result.stdoutText = Banner(inputName);
  if (end.errorLine) result.stdoutText.append(kErrorLine);
  result.stderrText = end.stderrText;
  result.script = std::move(sink.script());
  result.status = end.status;
  return result;
}

}  // namespace quolvex
