// End-to-end: the built quolvex binary, its messages, exit statuses and the
// files on disk afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/binary_runner.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quolvex-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the binary in the test's folder; `args` is shell text.
  ProcessRun Quolvex(const std::string& args) { return RunQuolvex(dir_, args); }

  std::size_t FileCount() const {
    return static_cast<std::size_t>(
        std::distance(fs::recursive_directory_iterator(dir_), fs::recursive_directory_iterator()));
  }

  fs::path dir_;
};

std::string Dialogue() {
  Scenario s;
  s.Byte(0xfe).Str("\x82\xa0");  // one hiragana
  s.Byte(0x1c).Int32(0);
  s.Byte(0x00);
  return s.bytes();
}

TEST_F(Cli, ConvertsAndPrintsTheBannerOnly) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  const ProcessRun run = Quolvex("scene.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quolvex ... scene.txt\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "\xb1\njump3 00000000\nend\n");
}

TEST_F(Cli, ArgumentCount) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  for (const char* args : {"", "scene.txt scene.txt", "a b c"}) {
    const ProcessRun run = Quolvex(args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.out, "err argc\n") << args;
  }
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(Cli, UnreadableInput) {
  fs::create_directories(dir_ / "folder.txt");
  for (const char* args : {"missing.txt", "missing", "folder.txt"}) {
    const ProcessRun run = Quolvex(args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.out, "err openname\n") << args;
  }
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(Cli, NoDotInTheFileName) {
  fs::create_directories(dir_ / "dir.x");
  WriteFile(dir_ / "scene", Dialogue());
  WriteFile(dir_ / "dir.x" / "scene", Dialogue());
  for (const char* args : {"scene", "dir.x/scene"}) {
    const ProcessRun run = Quolvex(args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.out, std::string("err savename: ") + args + "\n");
  }
  EXPECT_EQ(FileCount(), 3u);
}

TEST_F(Cli, OutputGoesBesideTheInputUnderItsOwnName) {
  fs::create_directories(dir_ / "work.dir");
  WriteFile(dir_ / "work.dir" / "scene.txt", Dialogue());
  WriteFile(dir_ / "a.b.c", Dialogue());
  EXPECT_EQ(Quolvex("work.dir/scene.txt").status, 0);
  EXPECT_EQ(Quolvex("./a.b.c").status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "work.dir" / "scene.dat"));
  EXPECT_TRUE(fs::exists(dir_ / "a.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "work.dat"));
  EXPECT_FALSE(fs::exists(dir_ / ".dat"));
}

TEST_F(Cli, NeverOverwritesItsInput) {
  const std::string bytes = Dialogue();
  WriteFile(dir_ / "scene.dat", bytes);
  WriteFile(dir_ / "other.txt", bytes);
  fs::create_symlink("other.txt", dir_ / "other.dat");
  for (const char* args : {"scene.dat", "./scene.dat", "other.txt"}) {
    const ProcessRun run = Quolvex(args);
    const std::string output = std::string(args) == "other.txt" ? "other.dat" : args;
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.out, "err savefile: " + output + "\n") << args;
  }
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), bytes);
  EXPECT_EQ(ReadFile(dir_ / "other.txt"), bytes);
}

TEST_F(Cli, OutputThatCannotBeCreated) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  fs::create_directories(dir_ / "scene.dat");
  const ProcessRun run = Quolvex("scene.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: scene.dat\n");
}

TEST_F(Cli, ErrorStopKeepsWhatWasCommitted) {
  Scenario s;
  s.Byte(0x1c).Int32(0).Byte(0x01).Byte(0x05);
  WriteFile(dir_ / "SEEN0001.TXT", s.bytes());
  const ProcessRun run = Quolvex("SEEN0001.TXT");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "quolvex ... SEEN0001.TXT\nError\n");
  EXPECT_EQ(run.err,
            "quolvex: SEEN0001.TXT: error at offset 0x000069: no instruction has opcode 0x05\n");
  EXPECT_EQ(ReadFile(dir_ / "SEEN0001.dat"), "jump3 xxxxxxxx\n\\\n");
}

TEST_F(Cli, AssertionStopExitsWithThree) {
  Scenario s;
  s.Byte(0x1c).Int32(1).Byte(0x00);  // the target is inside the jump
  WriteFile(dir_ / "scene.txt", s.bytes());
  const ProcessRun run = Quolvex("scene.txt");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "quolvex ... scene.txt\n");
  EXPECT_EQ(run.err.rfind("Assertion failed: j < adrCnt, file quolvex, line ", 0), 0u) << run.err;
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "jump3 xxxxxxxx\nend\n");
}

TEST_F(Cli, LongPaths) {
  fs::path folder = dir_;
  std::string relative;
  for (int k = 0; k < 12; ++k) {
    const std::string part(100, static_cast<char>('a' + k));
    folder /= part;
    relative += part + "/";
  }
  fs::create_directories(folder);
  WriteFile(folder / "scene.txt", Dialogue());
  const ProcessRun run = Quolvex(relative + "scene.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quolvex ... " + relative + "scene.txt\n");
  EXPECT_TRUE(fs::exists(folder / "scene.dat"));
}

}  // namespace
}  // namespace quolvex::testing
