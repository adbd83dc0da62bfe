// The converter's functional core: one scenario image in, everything the
// run prints, its exit status and the output script's bytes out. Nothing
// here touches a file: the script goes to a sink that the caller provides.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/output/script_sink.h"
#include "core/reader/image.h"
#include "core/reader/scenario_source.h"

namespace quolvex {

enum ExitStatus : int {
  kSuccess = 0,
  kRejected = 1,         // a message of the command line, or the error stop
  kAssertionFailed = 3,  // the assertion stop
};

// The committed text goes to the sink in pieces of about this size.
constexpr std::size_t kOutputChunkBytes = std::size_t{1} << 20;

// How a conversion that wrote to a sink ended. The banner comes before it,
// then `stderrText` on standard error, then "Error\n" on standard output if
// `errorLine`.
struct ConversionEnd {
  int status = kSuccess;
  std::string stderrText;    // why an error or assertion stop happened
  bool errorLine = false;    // the error stop
  bool outOfMemory = false;  // the error stop was for want of memory, not the scenario's
};

// What a run prints before it converts.
std::string Banner(std::string_view inputName);
// "Error\n", what the error stop prints after the banner.
extern const std::string_view kErrorLine;

// Converts `image` into `sink`: the committed output, its placeholders
// patched, or after a stop the text committed before it. `inputName` is the
// path as given on the command line; it appears in the reason for an error
// stop. Whatever the sink throws passes through, the conversion abandoned.
ConversionEnd ConvertScenario(std::string_view image, std::string_view inputName, ScriptSink& sink,
                              std::size_t chunkBytes = kOutputChunkBytes);

// The same conversion of the scenario that `source` gives, read through a
// window of `windowBytes`: the input need not fit in memory. Whatever the
// source throws passes through like the sink's.
ConversionEnd ConvertScenario(ScenarioSource& source, std::string_view inputName, ScriptSink& sink,
                              std::size_t chunkBytes = kOutputChunkBytes,
                              std::size_t windowBytes = kInputWindowBytes);

struct ConversionResult {
  std::string stdoutText;  // the banner, then "Error\n" after an error stop
  std::string stderrText;  // why an error or assertion stop happened
  std::string script;      // the committed output, with the placeholders patched
  int status = kSuccess;
};

// The same conversion with the script in memory.
ConversionResult ConvertScenario(std::string_view image, std::string_view inputName);

}  // namespace quolvex
