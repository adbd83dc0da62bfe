// The shipped sample scene converts to its committed expected output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/convert.h"
#include "tests/support/binary_runner.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(QUOLVEX_SOURCE_DIR) / "samples";

TEST(Sample, ConvertsInProcessToTheExpectedScript) {
  const ConversionResult r = ConvertScenario(ReadFile(kSamples / "demo.txt"), "demo.txt");
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(r.script, ReadFile(kSamples / "demo.dat"));
}

TEST(Sample, BinaryWritesTheExpectedScriptBesideTheInput) {
  const fs::path dir = fs::temp_directory_path() / "quolvex-sample-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kSamples / "demo.txt", dir / "demo.txt");
  const ProcessRun run = RunQuolvex(dir, "demo.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quolvex ... demo.txt\n");
  EXPECT_EQ(ReadFile(dir / "demo.dat"), ReadFile(kSamples / "demo.dat"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quolvex::testing
