// The converter's functional core: one scenario image in, everything the
// run prints, its exit status and the output script's bytes out. Nothing
// here touches a file.
#pragma once

#include <string>
#include <string_view>

#include "conversion.h"

namespace quolvex {

enum ExitStatus : int {
  kSuccess = 0,
  kRejected = 1,         // a message of the command line, or the error stop
  kAssertionFailed = 3,  // the assertion stop
};

struct ConversionResult {
  std::string stdoutText;  // the banner, then "Error\n" after an error stop
  std::string stderrText;  // why an error or assertion stop happened
  std::string script;      // the committed output, with the placeholders patched
  int status = kSuccess;
};

// Converts `image`. `inputName` is the path as given on the command line; it
// appears in the banner and in the reason for an error stop.
ConversionResult ConvertScenario(std::string_view image, std::string_view inputName);

// The decode loop: from the code start to the filter step that follows the
// end instruction.
void Decode(Conversion& c);

}  // namespace quolvex
