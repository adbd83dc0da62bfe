// The shipped sample scene converts to its committed expected output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quolvex/convert.h"
#include "tests/support/conversion_run.h"
#include "tests/support/binary_runner.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

// Converts the sample demo.txt and compares the script with the committed demo.dat, once in
// process and twice through the built binary. The binary writes demo.dat beside its input, so
// those runs use a copy in a temporary folder; run in the samples folder, they would overwrite the
// expected file. The last run also caps the address space.
const fs::path kSamples = fs::path(QUOLVEX_SOURCE_DIR) / "samples";

TEST(Sample, ConvertsInProcessToTheExpectedScript) {
  const ConversionResult r = RunConversion(ReadFile(kSamples / "demo.txt"), "demo.txt");
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(r.script, ReadFile(kSamples / "demo.dat"));
}

TEST(Sample, BinaryWritesTheExpectedScriptBesideTheInput) {
  const fs::path dir = fs::temp_directory_path() / "quolvex-sample-test";
  // Clears what an aborted run left, so a stale demo.dat cannot satisfy the comparison.
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kSamples / "demo.txt", dir / "demo.txt");
  const ProcessRun run = RunQuolvex(dir, "demo.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quolvex ... demo.txt\n");
  EXPECT_EQ(ReadFile(dir / "demo.dat"), ReadFile(kSamples / "demo.dat"));
  fs::remove_all(dir);
}

#if defined(__SANITIZE_ADDRESS__)
#define QUOLVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOLVEX_ASAN 1
#endif
#endif

// The tables are sized by the scenario: a small one needs no room for ten
// million instructions, and converts within 30 MB of address space.
TEST(Sample, BinaryConvertsInThirtyMegabytesOfAddressSpace) {
#ifdef QUOLVEX_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space";
#endif
  // A folder name of its own keeps this test from deleting the other's files when both run at
  // once.
  const fs::path dir = fs::temp_directory_path() / "quolvex-sample-limit-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kSamples / "demo.txt", dir / "demo.txt");
  // ulimit counts KiB, so 30000 is about 30.7 MB. The path after the quoted script becomes $0, and
  // exec lets the converter replace the limited shell.
  const std::string command =
      "cd '" + dir.string() +
      "' && sh -c 'ulimit -v 30000 && exec \"$0\" demo.txt' '" QUOLVEX_BINARY
      "' >stdout.txt 2>stderr.txt";
  const int raw = std::system(command.c_str());
  // WEXITSTATUS means something only after a normal exit.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadFile(dir / "stderr.txt");
  EXPECT_EQ(ReadFile(dir / "demo.dat"), ReadFile(kSamples / "demo.dat"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quolvex::testing
