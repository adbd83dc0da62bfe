// The converter's functional core: one scenario image in, everything the
// run prints, its exit status and the output script's bytes out. Nothing
// here touches a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// The same conversion of the image that `buffer` holds from `imageStart` on.
// The output is written into the room in front of the image and then over
// the image's own bytes as far as they have been read; only if it would
// overtake the reading does it move to memory of its own. Most of a
// scenario's output so needs no fresh memory.
ConversionResult ConvertScenarioInPlace(std::string buffer, std::size_t imageStart,
                                        std::string_view inputName);

// The room to leave in front of an image of `imageSize` bytes: enough for
// an output that runs a sixteenth longer than its image to stay in place.
std::size_t OutputHeadroom(std::size_t imageSize);

}  // namespace quolvex
