// Converts scenarios in-process for the tests, checking on the way that
// every form of output gives the same result.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "quolvex/convert.h"
#include "tests/support/conversion_run.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {

// Converts `image` in-process under the name "scene.txt", and checks that
// streaming the output gives the very same script: in chunks of one byte,
// so that placeholders are patched both in text already handed on and in
// text still held and every image list line past its kept head is handed on
// before it is committed, and with a sink that cannot be rewritten, which
// gets the whole script at the end.
inline ConversionResult ConvertBothWays(std::string_view image) {
  ConversionResult result = RunConversion(image);
  for (const bool rewritable : {true, false}) {
    StringSink sink(rewritable);
    const ConversionResult streamed = RunConversion(image, "scene.txt", sink, 1);
    const char* const how = rewritable ? "in one-byte chunks" : "to a sink not rewritable";
    EXPECT_EQ(sink.script(), result.script) << how;
    EXPECT_EQ(streamed.stdoutText, result.stdoutText) << how;
    EXPECT_EQ(streamed.stderrText, result.stderrText) << how;
    EXPECT_EQ(streamed.status, result.status) << how;
  }
  return result;
}

inline ConversionResult Convert(const Scenario& scenario) {
  return ConvertBothWays(scenario.bytes());
}

// Converts a copy of `image` held in a heap block of exactly its size, so
// that the address sanitizer reports a read of even one byte past its end
// (a std::string would have its terminator there).
inline ConversionResult ConvertImage(std::string_view image) {
  const std::unique_ptr<char[]> exact(new char[image.size()]);
  std::copy(image.begin(), image.end(), exact.get());
  return ConvertBothWays(std::string_view(exact.get(), image.size()));
}

}  // namespace quolvex::testing
