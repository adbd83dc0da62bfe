// What process setup records of the streams the program was started with,
// as the program's commands then act on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

using ProcessSetupTest = FolderTest;

// Runs `args` with standard output closed; standard error is collected.
ProcessRun RunWithOutputClosed(const std::filesystem::path& dir, const std::string& args) {
  const std::string command =
      "cd '" + dir.string() + "' && '" + TestedProgram() + "' " + args + " >&- 2>stderr.txt";
  const int raw = std::system(command.c_str());
  ProcessRun run{"", ReadFile(dir / "stderr.txt"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  std::filesystem::remove(dir / "stderr.txt");
  return run;
}

// A listing is its output: with none to write to, it fails as a write
// would, instead of listing into the null device. A failure of the input
// comes first, as it does with an output.
TEST_F(ProcessSetupTest, AListingWithStandardOutputClosedFails) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  const ProcessRun closed = RunWithOutputClosed(dir_, "--list scene.txt");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "quolvex: standard output: cannot write: Bad file descriptor\n");
  const ProcessRun missing = RunWithOutputClosed(dir_, "--list missing.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "quolvex: missing.txt: cannot read: No such file or directory\n");
  const ProcessRun open = RunQuolvex(dir_, "--list scene.txt");
  EXPECT_EQ(open.status, 0) << open.err;
  EXPECT_FALSE(open.out.empty());
  // A conversion writes its output file whatever standard output is.
  EXPECT_EQ(RunWithOutputClosed(dir_, "scene.txt").status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "scene.dat"));
}

}  // namespace
}  // namespace quolvex::testing
