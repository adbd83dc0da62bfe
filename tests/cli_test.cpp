// End-to-end: the built quolvex binary, its messages, exit statuses and the
// files on disk afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "cli/options.h"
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

  // Runs the binary with both streams into one log, as `quolvex ARGS >log 2>&1`.
  ProcessRun QuolvexLog(const std::string& args) {
    const std::string command =
        "cd '" + dir_.string() + "' && '" QUOLVEX_BINARY "' " + args + " >log.txt 2>&1";
    const int raw = std::system(command.c_str());
    ProcessRun run{ReadFile(dir_ / "log.txt"), "", WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
    fs::remove(dir_ / "log.txt");
    return run;
  }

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

namespace quolvex::testing {
namespace {

std::string CannotRead(const std::string& path, const std::string& reason) {
  return "quolvex: " + path + ": cannot read: " + reason + "\n";
}

const std::string kUsage = "usage: quolvex FILE (quolvex --help for more)\n";

TEST_F(Cli, MessagesSayWhatAndWhy) {
  WriteFile(dir_ / "scene", Dialogue());
  WriteFile(dir_ / "-scene.TXT", Dialogue());
  WriteFile(dir_ / "other.txt", Dialogue());
  fs::create_directories(dir_ / "folder.txt");
  fs::create_directories(dir_ / "other.dat");
  const std::string longName = std::string(300, 'a') + ".txt";  // past the system's 255
  struct Case {
    std::string args;
    std::string out;
    std::optional<std::string> err;  // nullopt: not checked here
    int status;
  } cases[] = {
      {"missing.txt", "err openname\n", CannotRead("missing.txt", std::strerror(ENOENT)), 1},
      {"folder.txt", "err openname\n", CannotRead("folder.txt", "is a folder"), 1},
      {longName, "err openname\n", CannotRead(longName, std::strerror(ENAMETOOLONG)), 1},
      {"scene", "err savename: scene\n",
       std::string("quolvex: scene: no output name: the file name has no '.'\n"), 1},
      // Why the output cannot be created is the business of the output's writer.
      {"other.txt", "err savefile: other.dat\n", std::nullopt, 1},
      {"--help", std::string(HelpText()), std::string(), 0},
      {"-h", std::string(HelpText()), std::string(), 0},
      {"--version", "quolvex " QUOLVEX_VERSION "\n", std::string(), 0},
      {"-- --help", "err openname\n", CannotRead("--help", std::strerror(ENOENT)), 1},
      {"-scene.TXT", "quolvex ... -scene.TXT\n", std::string(), 0},
      {"", "err argc\n", kUsage, 1},
      {"scene.txt scene.txt", "err argc\n", kUsage, 1},
      {"--list", "err argc\n", kUsage, 1},
      {"--help scene", "err argc\n", kUsage, 1},
  };
  for (const Case& k : cases) {
    const ProcessRun run = Quolvex(k.args);
    EXPECT_EQ(run.status, k.status) << k.args;
    EXPECT_EQ(run.out, k.out) << k.args;
    if (k.err) {
      EXPECT_EQ(run.err, *k.err) << k.args;
    }
  }
  EXPECT_TRUE(fs::exists(dir_ / "-scene.dat"));
  EXPECT_EQ(FileCount(), 6u);  // nothing else was created
}

TEST_F(Cli, UnreadableFileGivesTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  WriteFile(dir_ / "locked.txt", Dialogue());
  fs::permissions(dir_ / "locked.txt", fs::perms::none);
  const ProcessRun run = Quolvex("locked.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err openname\n");
  EXPECT_EQ(run.err, CannotRead("locked.txt", std::strerror(EACCES)));
  EXPECT_FALSE(fs::exists(dir_ / "locked.dat"));
}

// Both streams in one log show the events in the order in which they happen.
TEST_F(Cli, OneLogShowsTheEventsInOrder) {
  Scenario damaged;
  damaged.Byte(0x1c).Int32(0).Byte(0x05);
  WriteFile(dir_ / "damaged.txt", damaged.bytes());
  Scenario broken;
  broken.Byte(0x1c).Int32(1).Byte(0x00);  // the target is inside the jump
  WriteFile(dir_ / "broken.txt", broken.bytes());
  struct Case {
    const char* args;
    std::string log;
    const char* expression;  // of an assertion, whose line number is not fixed here
  } cases[] = {
      {"damaged.txt",
       "quolvex ... damaged.txt\n"
       "quolvex: damaged.txt: error at offset 0x000068: no instruction has opcode 0x05\n"
       "Error\n",
       nullptr},
      {"missing.txt", "err openname\n" + CannotRead("missing.txt", std::strerror(ENOENT)), nullptr},
      {"a b", "err argc\n" + kUsage, nullptr},
      {"broken.txt", "quolvex ... broken.txt\n", "j < adrCnt"},
  };
  for (const Case& k : cases) {
    const ProcessRun run = QuolvexLog(k.args);
    if (k.expression == nullptr) {
      EXPECT_EQ(run.out, k.log) << k.args;
      continue;
    }
    EXPECT_EQ(run.status, 3);
    const std::string head = k.log + "Assertion failed: " + k.expression + ", file quolvex, line ";
    const std::string tail =
        "\nquolvex: broken.txt: assertion failed in the fix-up pass, jump to offset 0x000064\n";
    EXPECT_EQ(run.out.rfind(head, 0), 0u) << run.out;
    ASSERT_GT(run.out.size(), head.size() + tail.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
  }
}

// The rows' texts, unescaped and joined.
std::string JoinedTexts(const std::string& rows) {
  std::string joined;
  std::istringstream lines(rows);
  for (std::string row; std::getline(lines, row);) {
    const std::size_t tab = row.find('\t');
    if (tab == std::string::npos) continue;
    for (std::size_t k = tab + 1; k < row.size(); ++k) {
      if (row[k] == '\\' && k + 1 < row.size()) {
        joined.push_back(row[++k] == 'n' ? '\n' : row[k]);
      } else {
        joined.push_back(row[k]);
      }
    }
  }
  return joined;
}

TEST_F(Cli, ListingOfTheSampleRebuildsItsScript) {
  const std::string sample = ReadFile(QUOLVEX_SOURCE_DIR "/samples/demo.txt");
  const std::string expected = ReadFile(QUOLVEX_SOURCE_DIR "/samples/demo.dat");
  ASSERT_FALSE(sample.empty());
  WriteFile(dir_ / "demo", sample);  // no '.' needed: no file is written
  const ProcessRun run = Quolvex("--list demo");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(JoinedTexts(run.out), expected);
  // The README's example: the jump at 0x17f goes to the message at 0x19f.
  EXPECT_NE(run.out.find("\n0000017f 00000359 15\tjump1 ( == v 20 n 1 ) 00000418\\n\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n0000019f 00000418 fe\t"), std::string::npos) << run.out;
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(Cli, ListingOfAStoppedConversion) {
  const std::string sample = ReadFile(QUOLVEX_SOURCE_DIR "/samples/demo.txt");
  // Cut inside the message at 0xa7: the rows end with it, without its text.
  WriteFile(dir_ / "cut.txt", sample.substr(0, 0xb0));
  Scenario broken;
  broken.Byte(0xfe).Str("a").Byte(0x1c).Int32(1).Byte(0x00);  // the target is inside the jump
  WriteFile(dir_ / "broken.txt", broken.bytes());
  const ProcessRun cut = Quolvex("--list cut.txt");
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out.rfind("0000006b 00000000 60\ttitle ", 0), 0u) << cut.out;
  EXPECT_EQ(cut.out.substr(cut.out.size() - 22), "\n000000a7 00000074 fe\n") << cut.out;
  EXPECT_EQ(cut.err.rfind("quolvex: cut.txt: error at offset 0x0000a7: ", 0), 0u) << cut.err;
  const ProcessRun assertion = Quolvex("--list broken.txt");
  EXPECT_EQ(assertion.status, 3);
  EXPECT_EQ(assertion.out,
            "00000063 00000000 fe\ta\\n\n"
            "00000066 00000002 1c\tjump3 xxxxxxxx\\n\n"
            "0000006b 00000017 00\tend\\n\n");
  EXPECT_EQ(assertion.err.rfind("Assertion failed: j < adrCnt, file quolvex, line ", 0), 0u);
  EXPECT_NE(assertion.err.find("\nquolvex: broken.txt: assertion failed in the fix-up pass, "
                               "jump to offset 0x000064\n"),
            std::string::npos)
      << assertion.err;
  const ProcessRun missing = Quolvex("--list missing");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, CannotRead("missing", std::strerror(ENOENT)));
  EXPECT_EQ(FileCount(), 2u);  // no output script
}

}  // namespace
}  // namespace quolvex::testing
