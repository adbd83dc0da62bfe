// End-to-end: the built quolvex binary, its messages, exit statuses and the
// files on disk afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/command/options.h"
#include "quolvex/convert.h"
#include "quolvex/version.h"
#include "tests/support/binary_runner.h"
#include "tests/support/conversion_run.h"
#include "tests/support/folder_listing.h"
#include "tests/support/folder_test.h"
#include "tests/support/full_pipe.h"
#include "tests/support/listing_text.h"
#include "tests/support/open_files.h"
#include "tests/support/scenario_builder.h"
#include "tests/support/wait_until.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

class Cli : public FolderTest {
 protected:
  // Runs the binary in the test's folder, started directly.
  ProcessRun Quolvex(const std::vector<std::string>& args, const ProgramSetup& setup = {}) {
    return RunProgram(dir_, args, setup);
  }
  // Both streams into one log, as `quolvex ARGS >log 2>&1`.
  ProcessRun QuolvexLog(const std::vector<std::string>& args) {
    return RunProgram(dir_, args, {}, Streams::kOneLog);
  }

  std::size_t FileCount() const { return ListFolder(dir_, {/*bytes=*/false}).size(); }
  std::vector<std::string> Entries() const { return testing::Entries(dir_); }
};

using Names = std::vector<std::string>;

// A scenario whose output is `lines` copies of a message line of about 1 KiB.
std::string LongDialogue(int lines) {
  Scenario s;
  for (int k = 0; k < lines; ++k) s.Byte(0xfe).Str(std::string(1000, 'a'));
  s.Byte(0x00);
  return s.bytes();
}

TEST_F(Cli, ConvertsAndPrintsTheBannerOnly) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  const ProcessRun run = Quolvex({"scene.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quolvex ... scene.txt\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "\xb1\njump3 00000000\nend\n");
}

TEST_F(Cli, ArgumentCount) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"scene.txt", "scene.txt"}, {"a", "b", "c"}}) {
    const ProcessRun run = Quolvex(args);
    EXPECT_EQ(run.status, 1) << args.size();
    EXPECT_EQ(run.out, "err argc\n") << args.size();
  }
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(Cli, UnreadableInput) {
  fs::create_directories(dir_ / "folder.txt");
  for (const char* args : {"missing.txt", "missing", "folder.txt"}) {
    const ProcessRun run = Quolvex({args});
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
    const ProcessRun run = Quolvex({args});
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.out, std::string("err savename: ") + args + "\n");
  }
  EXPECT_EQ(FileCount(), 3u);
}

TEST_F(Cli, OutputGoesBesideTheInputUnderItsOwnName) {
  fs::create_directories(dir_ / "work.dir");
  WriteFile(dir_ / "work.dir" / "scene.txt", Dialogue());
  WriteFile(dir_ / "a.b.c", Dialogue());
  EXPECT_EQ(Quolvex({"work.dir/scene.txt"}).status, 0);
  EXPECT_EQ(Quolvex({"./a.b.c"}).status, 0);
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
    const ProcessRun run = Quolvex({args});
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
  const ProcessRun run = Quolvex({"scene.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: scene.dat\n");
  EXPECT_EQ(run.err, "quolvex: scene.dat: cannot create: Is a directory\n");
  EXPECT_EQ(Entries(), (Names{"scene.dat", "scene.txt"}));
}

// A damaged scenario replaces a previous output with what it committed.
TEST_F(Cli, ErrorStopKeepsWhatWasCommitted) {
  Scenario s;
  s.Byte(0x1c).Int32(0).Byte(0x01).Byte(0x05);
  WriteFile(dir_ / "SEEN0001.TXT", s.bytes());
  WriteFile(dir_ / "SEEN0001.dat", "previous output\n");
  const ProcessRun run = Quolvex({"SEEN0001.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "quolvex ... SEEN0001.TXT\nError\n");
  const std::string reason =
      "quolvex: SEEN0001.TXT: error at offset 0x00000069: no instruction has opcode 0x05\n";
  EXPECT_EQ(run.err, reason);
  EXPECT_EQ(ReadFile(dir_ / "SEEN0001.dat"), "jump3 xxxxxxxx\n\\\n");
  EXPECT_EQ(Entries(), (Names{"SEEN0001.TXT", "SEEN0001.dat"}));
  // Each message comes when its event happens: the reason before "Error".
  EXPECT_EQ(QuolvexLog({"SEEN0001.TXT"}).out, "quolvex ... SEEN0001.TXT\n" + reason + "Error\n");
}

TEST_F(Cli, AssertionStopExitsWithThree) {
  Scenario s;
  s.Byte(0x1c).Int32(1).Byte(0x00);  // the target is inside the jump
  WriteFile(dir_ / "scene.txt", s.bytes());
  WriteFile(dir_ / "scene.dat", "previous output\n");
  const ProcessRun run = Quolvex({"scene.txt"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "quolvex ... scene.txt\n");
  EXPECT_EQ(run.err.rfind("Assertion failed: j < adrCnt, file quolvex, line ", 0), 0u) << run.err;
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "jump3 xxxxxxxx\nend\n");
  EXPECT_EQ(Entries(), (Names{"scene.dat", "scene.txt"}));
}

// The output is put in place whole, with the mode of the file it replaces,
// or for a new file the mode that the umask leaves; nothing else is left.
TEST_F(Cli, ReplacesTheOutputWholeKeepingItsMode) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  WriteFile(dir_ / "kept.txt", Dialogue());
  WriteFile(dir_ / "kept.dat", "previous output\n");
  fs::permissions(dir_ / "kept.dat", static_cast<fs::perms>(0604));
  ProgramSetup umask027;
  umask027.umask = 027;
  EXPECT_EQ(Quolvex({"scene.txt"}, umask027).status, 0);
  EXPECT_EQ(Quolvex({"kept.txt"}, umask027).status, 0);
  for (const auto& [name, mode] : {std::pair("scene.dat", 0640), std::pair("kept.dat", 0604)}) {
    struct stat st {};
    ASSERT_EQ(stat((dir_ / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, static_cast<unsigned>(mode)) << name;
    EXPECT_EQ(ReadFile(dir_ / name), "\xb1\njump3 00000000\nend\n") << name;
  }
  EXPECT_EQ(Entries(), (Names{"kept.dat", "kept.txt", "scene.dat", "scene.txt"}));
}

// Through a symbolic link the file it leads to is replaced, in its own
// folder, and the link stays.
TEST_F(Cli, OutputThroughASymbolicLinkReplacesItsTarget) {
  fs::create_directories(dir_ / "real");
  WriteFile(dir_ / "scene.txt", Dialogue());
  WriteFile(dir_ / "real" / "target.dat", "previous output\n");
  fs::create_symlink("real/target.dat", dir_ / "scene.dat");
  EXPECT_EQ(Quolvex({"scene.txt"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "scene.dat"));
  EXPECT_EQ(fs::read_symlink(dir_ / "scene.dat"), "real/target.dat");
  EXPECT_EQ(ReadFile(dir_ / "real" / "target.dat"), "\xb1\njump3 00000000\nend\n");
  EXPECT_EQ(Entries(), (Names{"real", "scene.dat", "scene.txt"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);
}

// A pipe or a device is written directly: there is nothing to replace.
TEST_F(Cli, DestinationsThatAreNotFilesAreWrittenDirectly) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  ASSERT_EQ(mkfifo((dir_ / "scene.dat").c_str(), 0644), 0);
  // The reader is there first: a FIFO without one is refused (below).
  const int reader = open((dir_ / "scene.dat").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Quolvex({"scene.txt"}).status, 0);
  char bytes[64] = {};
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(
                                   std::max<ssize_t>(0, read(reader, bytes, sizeof bytes)))),
            "\xb1\njump3 00000000\nend\n");
  close(reader);
  const ProcessRun unread = Quolvex({"scene.txt"});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.out, "err savefile: scene.dat\n");
  EXPECT_EQ(unread.err, "quolvex: scene.dat: cannot create: no reader\n");
  EXPECT_EQ(fs::status(dir_ / "scene.dat").type(), fs::file_type::fifo);
  fs::remove(dir_ / "scene.dat");
  fs::create_symlink("/dev/null", dir_ / "scene.dat");
  EXPECT_EQ(Quolvex({"scene.txt"}).status, 0);
  EXPECT_EQ(fs::read_symlink(dir_ / "scene.dat"), "/dev/null");
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  EXPECT_EQ(Entries(), (Names{"scene.dat", "scene.txt"}));
}

// A write that fails (here for the file-size limit) leaves the previous
// output as it was, says why, and leaves no temporary file.
TEST_F(Cli, WriteFailureKeepsThePreviousOutput) {
  WriteFile(dir_ / "scene.txt", LongDialogue(3000));  // 3 MB of output
  WriteFile(dir_ / "scene.dat", "previous output\n");
  ProgramSetup limited;
  limited.fileSizeLimit = 1 << 20;
  const ProcessRun run = Quolvex({"scene.txt"}, limited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "quolvex ... scene.txt\nerr savefile: scene.dat\n");
  EXPECT_EQ(run.err, "quolvex: scene.dat: cannot write: " + std::string(strerror(EFBIG)) + "\n");
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "previous output\n");
  EXPECT_EQ(Entries(), (Names{"scene.dat", "scene.txt"}));
}

// A run that runs out of memory is the error stop, and leaves the previous
// output as it was. The limit is found for a small scenario; a message of
// 32 MB then needs far more than the limit leaves beyond the file.
TEST_F(Cli, RunOutOfMemoryKeepsThePreviousOutput) {
  WriteFile(dir_ / "small.txt", Dialogue());
  const auto limited = [&](long kib, const char* input) {
    ProgramSetup setup;
    setup.addressSpaceLimit = static_cast<rlim_t>(kib) * 1024;
    return Quolvex({input}, setup);
  };
  long low = 1024;
  long high = 4L << 20;  // 4 GiB
  if (limited(high, "small.txt").status != 0) GTEST_SKIP() << "needs more than 4 GiB (sanitizers)";
  while (high - low > 1024) {
    const long mid = (low + high) / 2;
    (limited(mid, "small.txt").status == 0 ? high : low) = mid;
  }
  constexpr std::size_t kMessage = std::size_t{32} << 20;
  Scenario big;
  big.Byte(0xfe).Str(std::string(kMessage, 'a')).Byte(0x00);
  WriteFile(dir_ / "big.txt", big.bytes());
  WriteFile(dir_ / "big.dat", "previous output\n");
  const ProcessRun run = limited(high + static_cast<long>(kMessage / 1024) + 4096, "big.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "quolvex ... big.txt\nError\n");
  EXPECT_NE(run.err.find("out of memory"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir_ / "big.dat"), "previous output\n");
  EXPECT_EQ(Entries(), (Names{"big.dat", "big.txt", "small.dat", "small.txt"}));
}

// A closed standard output costs nothing: the banner is lost, the output
// is put in place and the status is the conversion's. It is closed either
// at the reader's end (a pipe whose reader has gone) or at the program's.
TEST_F(Cli, ClosedStandardOutput) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  for (const int out : {ends[1], kClosed}) {
    fs::remove(dir_ / "scene.dat");
    ProgramSetup setup;
    setup.out = out;
    ChildProcess run(dir_, QuolvexCommand({"scene.txt"}), setup);
    EXPECT_EQ(run.ExitStatus(), 0) << out;
    EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "\xb1\njump3 00000000\nend\n") << out;
  }
  close(ends[1]);
}

// SIGTERM in the middle of a run, here while the banner waits on a full
// pipe with the output open: the previous output stays and nothing else
// is left.
TEST_F(Cli, TerminatedRunLeavesThePreviousOutput) {
  WriteFile(dir_ / "scene.txt", Dialogue());
  WriteFile(dir_ / "scene.dat", "previous output\n");
  FullPipe full;
  ASSERT_TRUE(full.made());
  ProgramSetup setup;
  setup.out = full.writer();
  ChildProcess run(dir_, QuolvexCommand({"scene.txt"}), setup);
  full.CloseWriter();
  ASSERT_GT(run.pid(), 0);
  // The run has opened its output (named or not) in the folder: it is
  // under way.
  const auto outputOpen = [&] {
    for (const std::string& file : OpenFilesIn(run.pid(), dir_)) {
      if (file != (dir_ / "scene.txt").string()) return true;
    }
    return false;
  };
  EXPECT_TRUE(WaitUntil(outputOpen));
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "previous output\n");
  run.Signal(SIGTERM);
  const int status = run.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Entries(), (Names{"scene.dat", "scene.txt"}));
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "previous output\n");
}

// Two inputs that cut to one output name, converted at once: the output is
// one of the two, whole.
TEST_F(Cli, ConcurrentRunsOntoOneNameLeaveOneWholeOutput) {
  Scenario a;
  Scenario b;
  for (int k = 0; k < 2000; ++k) {
    a.Byte(0xfe).Str(std::string(500, 'a'));
    b.Byte(0xfe).Str(std::string(700, 'b'));
  }
  WriteFile(dir_ / "x.TXT", a.Byte(0x00).bytes());
  WriteFile(dir_ / "x.TXT.bak", b.Byte(0x00).bytes());
  const std::string outputA = RunConversion(a.bytes(), "x.TXT").script;
  const std::string outputB = RunConversion(b.bytes(), "x.TXT.bak").script;
  for (int round = 0; round < 5; ++round) {
    ChildProcess first(dir_, QuolvexCommand({"x.TXT"}), WithStreams(kNullDevice, kNullDevice));
    ChildProcess second(dir_, QuolvexCommand({"x.TXT.bak"}), WithStreams(kNullDevice, kNullDevice));
    EXPECT_EQ(first.ExitStatus(), 0);
    EXPECT_EQ(second.ExitStatus(), 0);
    const std::string output = ReadFile(dir_ / "x.dat");
    EXPECT_TRUE(output == outputA || output == outputB) << output.size() << " bytes";
  }
  EXPECT_EQ(Entries(), (Names{"x.TXT", "x.TXT.bak", "x.dat"}));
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
  const ProcessRun run = Quolvex({relative + "scene.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "quolvex ... " + relative + "scene.txt\n");
  EXPECT_TRUE(fs::exists(folder / "scene.dat"));
}

}  // namespace
}  // namespace quolvex::testing

namespace quolvex::testing {
namespace {

// The arguments of a command line written with spaces between them.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string CannotRead(const std::string& path, const std::string& reason) {
  return "quolvex: " + path + ": cannot read: " + reason + "\n";
}

const std::string kUsage = "usage: quolvex FILE (quolvex --help for more)\n";
const std::string kSeveralUsage =
    "usage: quolvex FILE; to convert several files in one run: quolvex -j N FILE... "
    "(quolvex --help for more)\n";

TEST_F(Cli, MessagesSayWhatAndWhy) {
  WriteFile(dir_ / "scene", Dialogue());
  WriteFile(dir_ / "-scene.TXT", Dialogue());
  WriteFile(dir_ / "other.txt", Dialogue());
  fs::create_directories(dir_ / "folder.txt");
  fs::create_directories(dir_ / "other.dat");
  const std::string longName = std::string(300, 'a') + ".txt";  // past the system's 255
  WriteFile(dir_ / "huge.txt", "");
  fs::resize_file(dir_ / "huge.txt", std::uintmax_t{1} << 31);  // sparse: no disk space taken
  struct Case {
    std::string args;
    std::string out;
    std::optional<std::string> err;  // nullopt: not checked here
    int status;
  } cases[] = {
      {"missing.txt", "err openname\n", CannotRead("missing.txt", std::strerror(ENOENT)), 1},
      {"folder.txt", "err openname\n",
       CannotRead("folder.txt",
                  "is a folder (to convert a folder: quolvex -r --iglob '*.TXT' folder.txt)"),
       1},
      {longName, "err openname\n", CannotRead(longName, std::strerror(ENAMETOOLONG)), 1},
      {"huge.txt", "err openname\n", CannotRead("huge.txt", "larger than 2 GiB"), 1},
      {"scene", "err savename: scene\n",
       std::string("quolvex: scene: no output name: the file name has no '.'\n"), 1},
      {"other.txt", "err savefile: other.dat\n",
       "quolvex: other.dat: cannot create: " + std::string(std::strerror(EISDIR)) + "\n", 1},
      {"--help", std::string(HelpText()), std::string(), 0},
      {"-h", std::string(HelpText()), std::string(), 0},
      {"--version", "quolvex " QUOLVEX_VERSION "\n", std::string(), 0},
      {"-V", "quolvex " QUOLVEX_VERSION "\n", std::string(), 0},
      {"-- --help", "err openname\n", CannotRead("--help", std::strerror(ENOENT)), 1},
      {"--lsit", "err openname\n",
       std::string("quolvex: unknown option '--lsit' (quolvex --help lists the options)\n"), 1},
      {"-j2.txt", "err openname\n",
       std::string("quolvex: unknown option '-j2.txt' (quolvex --help lists the options)\n"), 1},
      {"-scene.TXT", "quolvex ... -scene.TXT\n", std::string(), 0},
      {"", "err argc\n", kUsage, 1},
      {"scene.txt scene.txt", "err argc\n", kSeveralUsage, 1},
      {"--lsit scene.txt", "err argc\n",
       std::string("quolvex: unknown option '--lsit' (quolvex --help lists the options)\n"), 1},
      {"--list", "err argc\n", "quolvex: --list takes one FILE (quolvex --help for more)\n", 1},
      {"--help scene", "err argc\n",
       "quolvex: --help and --version stand alone (quolvex --help for more)\n", 1},
  };
  for (const Case& k : cases) {
    const ProcessRun run = Quolvex(Words(k.args));
    EXPECT_EQ(run.status, k.status) << k.args;
    EXPECT_EQ(run.out, k.out) << k.args;
    if (k.err) {
      EXPECT_EQ(run.err, *k.err) << k.args;
    }
  }
  EXPECT_TRUE(fs::exists(dir_ / "-scene.dat"));
  EXPECT_EQ(FileCount(), 7u);  // nothing else was created
}

TEST_F(Cli, UnreadableFileGivesTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  WriteFile(dir_ / "locked.txt", Dialogue());
  fs::permissions(dir_ / "locked.txt", fs::perms::none);
  const ProcessRun run = Quolvex({"locked.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err openname\n");
  EXPECT_EQ(run.err, CannotRead("locked.txt", std::strerror(EACCES)));
  EXPECT_FALSE(fs::exists(dir_ / "locked.dat"));
}

// Both streams in one log show the events in the order in which they happen,
// each reason before the message that it explains.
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
       "quolvex: damaged.txt: error at offset 0x00000068: no instruction has opcode 0x05\n"
       "Error\n",
       nullptr},
      {"missing.txt", CannotRead("missing.txt", std::strerror(ENOENT)) + "err openname\n", nullptr},
      {"a b", kSeveralUsage + "err argc\n", nullptr},
      {"broken.txt", "quolvex ... broken.txt\n", "j < adrCnt"},
  };
  for (const Case& k : cases) {
    const ProcessRun run = QuolvexLog(Words(k.args));
    if (k.expression == nullptr) {
      EXPECT_EQ(run.out, k.log) << k.args;
      continue;
    }
    EXPECT_EQ(run.status, 3);
    const std::string head = k.log + "Assertion failed: " + k.expression + ", file quolvex, line ";
    const std::string tail =
        "\nquolvex: broken.txt: assertion failed in the fix-up pass, jump to offset 0x00000064\n";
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
    if (tab != std::string::npos) joined += UnescapeListingText(row.substr(tab + 1));
  }
  return joined;
}

TEST_F(Cli, ListingOfTheSampleRebuildsItsScript) {
  const std::string sample = ReadFile(QUOLVEX_SOURCE_DIR "/samples/demo.txt");
  const std::string expected = ReadFile(QUOLVEX_SOURCE_DIR "/samples/demo.dat");
  ASSERT_FALSE(sample.empty());
  WriteFile(dir_ / "demo", sample);  // no '.' needed: no file is written
  const ProcessRun run = Quolvex({"--list", "demo"});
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

// A listing whose write fails says so; one whose reader has gone ends at
// once, quietly, by SIGPIPE.
TEST_F(Cli, ListingWriteFailures) {
  WriteFile(dir_ / "demo", ReadFile(QUOLVEX_SOURCE_DIR "/samples/demo.txt"));
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const int err = memfd_create("stderr", MFD_CLOEXEC);
  ChildProcess refused(dir_, QuolvexCommand({"--list", "demo"}), WithStreams(full, err));
  EXPECT_EQ(refused.ExitStatus(), 1);
  EXPECT_EQ(ReadAll(err),
            "quolvex: standard output: cannot write: " + std::string(std::strerror(ENOSPC)) + "\n");
  close(full);
  close(err);
  WriteFile(dir_ / "long.txt", LongDialogue(3000));  // 3 MB of rows
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const int quiet = memfd_create("stderr", MFD_CLOEXEC);
  ChildProcess gone(dir_, QuolvexCommand({"--list", "long.txt"}), WithStreams(ends[1], quiet));
  close(ends[1]);
  char head[10];
  EXPECT_GT(read(ends[0], head, sizeof head), 0);
  close(ends[0]);
  const int status = gone.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
  EXPECT_EQ(ReadAll(quiet), "");
  close(quiet);
}

TEST_F(Cli, ListingOfAStoppedConversion) {
  const std::string sample = ReadFile(QUOLVEX_SOURCE_DIR "/samples/demo.txt");
  // Cut inside the message at 0xa7: the rows end with it, without its text.
  WriteFile(dir_ / "cut.txt", sample.substr(0, 0xb0));
  Scenario broken;
  broken.Byte(0xfe).Str("a").Byte(0x1c).Int32(1).Byte(0x00);  // the target is inside the jump
  WriteFile(dir_ / "broken.txt", broken.bytes());
  const ProcessRun cut = Quolvex({"--list", "cut.txt"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out.rfind("0000006b 00000000 60\ttitle ", 0), 0u) << cut.out;
  EXPECT_EQ(cut.out.substr(cut.out.size() - 22), "\n000000a7 00000074 fe\n") << cut.out;
  EXPECT_EQ(cut.err.rfind("quolvex: cut.txt: error at offset 0x000000a7: ", 0), 0u) << cut.err;
  const ProcessRun assertion = Quolvex({"--list", "broken.txt"});
  EXPECT_EQ(assertion.status, 3);
  EXPECT_EQ(assertion.out,
            "00000063 00000000 fe\ta\\n\n"
            "00000066 00000002 1c\tjump3 xxxxxxxx\\n\n"
            "0000006b 00000017 00\tend\\n\n");
  EXPECT_EQ(assertion.err.rfind("Assertion failed: j < adrCnt, file quolvex, line ", 0), 0u);
  EXPECT_NE(assertion.err.find("\nquolvex: broken.txt: assertion failed in the fix-up pass, "
                               "jump to offset 0x00000064\n"),
            std::string::npos)
      << assertion.err;
  const ProcessRun missing = Quolvex({"--list", "missing"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, CannotRead("missing", std::strerror(ENOENT)));
  EXPECT_EQ(FileCount(), 2u);  // no output script
}

}  // namespace
}  // namespace quolvex::testing
