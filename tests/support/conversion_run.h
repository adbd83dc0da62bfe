// Conversions in-process, with what the program would print for them: the
// banner, the reason of a stop and "Error", and the exit status.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "cli/command/outcome_texts.h"
#include "cli/convert/exit_status.h"
#include "quolvex/convert.h"

namespace quolvex::testing {

struct ConversionResult {
  std::string stdoutText;  // the banner, then "Error\n" after an error stop
  std::string stderrText;  // why an error or assertion stop happened
  std::string script;
  int status = kSuccess;
};

// What the program prints for `outcome`, converting `inputName`.
inline ConversionResult Reported(const Outcome& outcome, std::string_view inputName,
                                 std::string script = std::string()) {
  ConversionResult result;
  result.stdoutText = Banner(inputName);
  if (PrintsErrorLine(outcome)) result.stdoutText.append(kErrorLine);
  result.stderrText = StopReport(inputName, outcome);
  result.script = std::move(script);
  result.status = StatusOf(outcome);
  return result;
}

// Converts `image` in memory, under the name `inputName`.
inline ConversionResult RunConversion(std::string_view image,
                                      std::string_view inputName = "scene.txt") {
  ConvertedScript converted = ConvertScenario(image);
  return Reported(converted.outcome, inputName, std::move(converted.script));
}

// Converts `image` into `sink` in chunks of `chunkBytes`.
inline ConversionResult RunConversion(std::string_view image, std::string_view inputName,
                                      ScriptSink& sink, std::size_t chunkBytes) {
  ConversionSettings settings;
  settings.chunkBytes = chunkBytes;
  return Reported(ConvertScenario(image, sink, settings), inputName);
}

}  // namespace quolvex::testing
