// The shipped sample scene converts to its committed expected output.
#include <gtest/gtest.h>

#include <filesystem>

#include "quolvex/convert.h"
#include "tests/support/binary_runner.h"
#include "tests/support/conversion_run.h"
#include "tests/support/folder_test.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

// Converts the sample demo.txt and compares the script with the committed demo.dat, once in
// process and twice through the built binary. The binary writes demo.dat beside its input, so
// those runs use a copy in a temporary folder; run in the samples folder, they would overwrite the
// expected file. The last run also caps the address space.
const fs::path kSamples = fs::path(QUOLVEX_SOURCE_DIR) / "samples";

class Sample : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    fs::copy_file(kSamples / "demo.txt", dir_ / "demo.txt");
  }
};

TEST_F(Sample, ConvertsInProcessToTheExpectedScript) {
  const ConversionResult r = RunConversion(ReadFile(kSamples / "demo.txt"), "demo.txt");
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(r.script, ReadFile(kSamples / "demo.dat"));
}

TEST_F(Sample, BinaryWritesTheExpectedScriptBesideTheInput) {
  const ProcessRun run = RunProgram(dir_, {"demo.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quolvex ... demo.txt\n");
  EXPECT_EQ(ReadFile(dir_ / "demo.dat"), ReadFile(kSamples / "demo.dat"));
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
TEST_F(Sample, BinaryConvertsInThirtyMegabytesOfAddressSpace) {
#ifdef QUOLVEX_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space";
#endif
  ProgramSetup limited;
  limited.addressSpaceLimit = rlim_t{30000} * 1024;  // as ulimit -v 30000
  const ProcessRun run = RunProgram(dir_, {"demo.txt"}, limited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir_ / "demo.dat"), ReadFile(kSamples / "demo.dat"));
}

}  // namespace
}  // namespace quolvex::testing
