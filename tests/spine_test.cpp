/*
 * Converts a scenario holding only the end instruction and checks script, status, banner and empty
 * error output together.
 */
#include <gtest/gtest.h>

#include "tests/scenario_builder.h"

namespace quolvex::testing {
namespace {

TEST(Decode, EndInstructionAlone) {
  const ConversionResult r = Convert(Scenario().Byte(0x00));
  EXPECT_EQ(r.script, "end\n");
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\n");
  EXPECT_EQ(r.stderrText, "");
}

}  // namespace
}  // namespace quolvex::testing
