// Runs of several files: each file converted as its single run converts
// it, the messages in argument order, outputs shared by two files left as
// the later one's, a summary, an interrupted run and the output folder.
// Most run in-process; each behaviour is also run once through the
// program, and what needs a process of its own (a signal) runs only there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/binary_runner.h"
#include "tests/support/child_process.h"
#include "tests/support/conversion_run.h"
#include "tests/support/folder_listing.h"
#include "tests/support/folder_test.h"
#include "tests/support/full_pipe.h"
#include "tests/support/in_process_run.h"
#include "tests/support/open_files.h"
#include "tests/support/scenario_builder.h"
#include "tests/support/wait_until.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

std::string Dialogue(const std::string& text) {
  Scenario s;
  s.Byte(0xfe).Str(text);
  s.Byte(0x1c).Int32(0);
  s.Byte(0x00);
  return s.bytes();
}

// `lines` message lines of about 1 KiB, whose conversion takes a while.
std::string LongDialogue(int lines, char letter) {
  Scenario s;
  for (int k = 0; k < lines; ++k) s.Byte(0xfe).Str(std::string(1000, letter));
  s.Byte(0x00);
  return s.bytes();
}

std::string Damaged() {
  Scenario s;
  s.Byte(0xfe).Str("kept").Byte(0x05);  // no instruction has opcode 0x05
  return s.bytes();
}

std::string AssertionStop() {
  Scenario s;
  s.Byte(0xfe).Str("kept").Byte(0x1c).Int32(1).Byte(0x00);  // the target is inside the jump
  return s.bytes();
}

// A way of running "quolvex ARGS" in a folder.
using Runner = ProcessRun (*)(const fs::path& dir, const std::vector<std::string>& args);

ProcessRun InProcess(const fs::path& dir, const std::vector<std::string>& args) {
  return RunInProcess(dir, args);
}
ProcessRun Program(const fs::path& dir, const std::vector<std::string>& args) {
  return RunProgram(dir, args);
}

struct Way {
  const char* name;
  Runner run;
};
constexpr Way kInProcess{"in-process", InProcess};
constexpr Way kProgram{"program", Program};

// The arguments written with spaces between them, then `files`.
std::vector<std::string> Args(const std::string& options,
                              const std::vector<std::string>& files = {}) {
  std::vector<std::string> args;
  std::istringstream in(options);
  for (std::string word; in >> word;) args.push_back(word);
  args.insert(args.end(), files.begin(), files.end());
  return args;
}

// The summary is the run's standard error from the first line that follows
// the single runs' reasons; the reasons come first.
std::string LastLine(const std::string& text) {
  const std::size_t start = text.rfind('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1);
}

// Whether the summary names `file` among the failures: alone
// ("quolvex: failed: FILE: REASON") or among the files of a reason
// ("quolvex: 2 files: REASON (FILE, OTHER)").
bool NamedAsFailed(const std::string& summary, const std::string& file) {
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("quolvex: failed: " + file + ": ", 0) == 0) return true;
    if (line.find(" files: ") == std::string::npos) continue;
    const std::size_t names = line.rfind(" (");
    if (names == std::string::npos) continue;
    std::string listed = line.substr(names + 2);
    if (listed.rfind("first: ", 0) == 0) listed = listed.substr(7);
    if ((", " + listed).find(", " + file + ",") != std::string::npos ||
        (", " + listed).find(", " + file + ")") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The end of `text` from its first line that starts with one of `starts`,
// and always its last line.
template <typename... Starts>
std::string LastLinesFrom(const std::string& text, const Starts&... starts) {
  std::size_t from = text.size() - LastLine(text).size();
  for (std::size_t line = 0; line < text.size(); line = text.find('\n', line) + 1) {
    if (((text.compare(line, std::string(starts).size(), starts) == 0) || ...)) {
      from = std::min(from, line);
      break;
    }
    if (text.find('\n', line) == std::string::npos) break;
  }
  return text.substr(from);
}

class Batch : public FolderTest {
 protected:
  // The same inputs in `name`: good, damaged and odd ones, and previous
  // outputs of a mode of their own.
  fs::path MakeGame(const std::string& name) {
    const fs::path game = dir_ / name;
    fs::create_directories(game / "folder.txt");
    fs::create_directories(game / "sub");
    WriteFile(game / "good.txt", Dialogue("good"));
    WriteFile(game / "long.txt", LongDialogue(2000, 'l'));
    WriteFile(game / "damaged.txt", Damaged());
    WriteFile(game / "assert.txt", AssertionStop());
    WriteFile(game / "noname", Dialogue("noname"));
    WriteFile(game / "x.txt", Dialogue("x"));
    WriteFile(game / "dup.txt", LongDialogue(1000, 'a'));
    WriteFile(game / "dup.TXT", Dialogue("dup"));
    WriteFile(game / "sub" / "dup.txt", Dialogue("sub dup"));
    WriteFile(game / "-dash.txt", Dialogue("dash"));
    WriteFile(game / "empty.txt", "");
    WriteFile(game / "good.dat", "previous\n");
    fs::permissions(game / "good.dat", fs::perms::owner_read | fs::perms::owner_write);
    WriteFile(game / "empty.dat", "previous\n");
    return game;
  }
};

constexpr const char* kGameFiles[] = {
    "good.txt",    "long.txt",  "damaged.txt", "missing.txt", "folder.txt", "noname",
    "x.txt",       "x.dat",     "dup.txt",     "dup.TXT",     "good.txt",   "assert.txt",
    "./-dash.txt", "empty.txt", "sub/dup.txt", "long.txt",
};

// The run of many files prints and leaves what the single runs, one after
// another, print and leave.
TEST_F(Batch, DoesWhatTheSingleRunsDo) {
  const std::pair<Way, std::string> cases[] = {
      {kInProcess, ""}, {kInProcess, "--no-partial"}, {kInProcess, "-d out"}, {kProgram, ""}};
  for (const auto& [way, options] : cases) {
    SCOPED_TRACE(std::string(way.name) + " " + options);
    fs::remove_all(dir_ / "single");
    fs::remove_all(dir_ / "batch");
    const fs::path single = MakeGame("single");
    const fs::path batch = MakeGame("batch");
    std::string out;
    std::string err;
    int status = 0;
    for (const char* file : kGameFiles) {
      const ProcessRun run = way.run(single, Args(options, {file}));
      out += run.out;
      err += run.err;
      status = std::max(status, run.status);
    }
    const ProcessRun run =
        way.run(batch, Args("-j 4 " + options, {std::begin(kGameFiles), std::end(kGameFiles)}));
    EXPECT_EQ(run.out, out);
    ASSERT_EQ(run.err.substr(0, err.size()), err);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(ListFolder(batch), ListFolder(single));

    const std::string summary = run.err.substr(err.size());
    // x.dat is x.txt's output: beside it, it is then refused as its own
    // output; into the folder, it is a missing file.
    const std::vector<std::string> failures = {"damaged.txt", "missing.txt", "folder.txt", "noname",
                                               "x.dat",       "assert.txt",  "empty.txt"};
    EXPECT_EQ(LastLine(summary),
              "quolvex: 16 files, " + std::to_string(failures.size()) + " failures\n")
        << summary;
    for (const std::string& failed : failures) {
      EXPECT_TRUE(NamedAsFailed(summary, failed)) << failed << "\n" << summary;
    }
    EXPECT_EQ(summary.find("failed: good.txt"), std::string::npos) << summary;
    const std::string folder = options == "-d out" ? "out/" : "";
    const bool partialKept = options != "--no-partial";
    EXPECT_EQ(summary.find("partial: ") != std::string::npos, partialKept) << summary;
    if (partialKept) {
      EXPECT_NE(
          summary.find("partial: " + folder +
                       "damaged.dat holds what was converted of damaged.txt before the stop\n"),
          std::string::npos)
          << summary;
      EXPECT_NE(summary.find("of assert.txt before the stop"), std::string::npos) << summary;
    }
    // good.txt and long.txt are given twice, dup.txt and dup.TXT share an
    // output; into the folder, sub/dup.txt shares it too.
    EXPECT_NE(summary.find("of good.txt, by"), std::string::npos) << summary;
    EXPECT_NE(summary.find("the output of dup.txt"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("dup.TXT, by") != std::string::npos, options == "-d out") << summary;
  }
}

// With one FILE, -j prints and leaves what the plain run does: no summary.
TEST_F(Batch, OneFileIsThePlainRun) {
  const std::pair<Way, const char*> cases[] = {{kInProcess, "good.txt"},
                                               {kInProcess, "damaged.txt"},
                                               {kInProcess, "missing.txt"},
                                               {kProgram, "damaged.txt"}};
  for (const auto& [way, file] : cases) {
    SCOPED_TRACE(std::string(way.name) + " " + file);
    fs::remove_all(dir_ / "single");
    fs::remove_all(dir_ / "batch");
    const fs::path single = MakeGame("single");
    const fs::path batch = MakeGame("batch");
    const ProcessRun plain = way.run(single, {file});
    const ProcessRun jobs = way.run(batch, {"-j", "8", file});
    EXPECT_EQ(jobs.out, plain.out);
    EXPECT_EQ(jobs.err, plain.err);
    EXPECT_EQ(jobs.status, plain.status);
    EXPECT_EQ(ListFolder(batch), ListFolder(single));
  }
}

// A refused command line touches nothing. (Through the program: a usage
// error is not a conversion, and its texts are the program's own.)
TEST_F(Batch, RefusedCommandLines) {
  WriteFile(dir_ / "a.txt", Dialogue("a"));
  WriteFile(dir_ / "b.txt", Dialogue("b"));
  for (const char* args : {"a.txt b.txt", "-j 1025 a.txt b.txt", "-j -1 a.txt", "-j",
                           "-j 2 a.txt -d out b.txt", "--lsit a.txt"}) {
    const ProcessRun run = Program(dir_, Args(args));
    EXPECT_EQ(run.out, "err argc\n") << args;
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_NE(run.err.find(" (quolvex --help "), std::string::npos) << run.err;
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"a.txt", "b.txt"})) << args;
  }
}

// Outputs of two folders' files of one name meet in the output folder: the
// later one's stays, and the summary says which was replaced. The folder
// is made with its parents; one that is a file is refused before anything.
TEST_F(Batch, OutputFolder) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  WriteFile(dir_ / "a" / "x.txt", Dialogue("from a"));
  WriteFile(dir_ / "b" / "x.TXT", Dialogue("from b"));
  WriteFile(dir_ / "b" / "y.dat", Dialogue("y"));
  WriteFile(dir_ / "b" / "y.txt", Dialogue("y"));
  WriteFile(dir_ / "file", "not a folder");
  fs::permissions(dir_ / "b", fs::perms::owner_read | fs::perms::owner_exec);  // read-only
  for (const Way& way : {kInProcess, kProgram}) {
    SCOPED_TRACE(way.name);
    fs::remove_all(dir_ / "out");
    const ProcessRun run = way.run(dir_, Args("-j 2 -d out/game a/x.txt b/x.TXT b/y.dat"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "quolvex ... a/x.txt\nquolvex ... b/x.TXT\nquolvex ... b/y.dat\n");
    EXPECT_EQ(ReadFile(dir_ / "out/game/x.dat"), "from b\njump3 00000000\nend\n");
    EXPECT_TRUE(fs::exists(dir_ / "out/game/y.dat"));  // beside its input it would be itself
    EXPECT_EQ(run.err,
              "quolvex: replaced: out/game/x.dat, the output of a/x.txt, by that of b/x.TXT\n"
              "quolvex: 3 files, 0 failures\n");
    EXPECT_EQ(Entries(dir_ / "out/game"), (std::vector<std::string>{"x.dat", "y.dat"}));

    for (const char* args :
         {"-d file a/x.txt", "-j 2 -d file a/x.txt b/x.TXT", "-d file/sub a/x.txt"}) {
      const ProcessRun refused = way.run(dir_, Args(args));
      const std::string folder =
          std::string(args).find("file/sub") != std::string::npos ? "file/sub" : "file";
      EXPECT_EQ(refused.status, 1) << args;
      EXPECT_EQ(refused.out, "err savefile: " + folder + "\n") << args;
      EXPECT_EQ(refused.err, "quolvex: " + folder + ": cannot create: Not a directory\n") << args;
      EXPECT_FALSE(fs::exists(dir_ / "a" / "x.dat")) << args;
    }
  }
  fs::permissions(dir_ / "b", fs::perms::owner_all);
}

// Whatever order the conversions end in, one log of both streams shows
// each file's texts together, in the order of the arguments, as its single
// run shows them (each reason before the "Error" it explains), then the
// summary. The first file takes longest; -j 4 runs the others meanwhile.
TEST_F(Batch, OneLogShowsEachFilesTextsInArgumentOrder) {
  const fs::path single = MakeGame("single");
  const fs::path batch = MakeGame("batch");
  const std::vector<std::string> files = {"long.txt", "damaged.txt", "missing.txt",
                                          "good.txt", "assert.txt",  "dup.txt"};
  std::string singles;
  std::size_t reasons = 0;
  for (const std::string& file : files) {
    const InProcessRun run = RunInProcess(single, {file});
    singles += run.log;
    reasons += run.err.size();
  }
  const InProcessRun run = RunInProcess(batch, Args("-j 4", files));
  EXPECT_EQ(run.log, singles + run.err.substr(reasons));
  EXPECT_EQ(LastLine(run.log), "quolvex: 6 files, 3 failures\n");
  EXPECT_EQ(run.status, 3);  // the assertion's, the largest
}

// The summary names each failure and each output left in another state
// than whole and new, in the order of the files, then the counts.
TEST_F(Batch, SummaryOfTheRun) {
  const fs::path game = MakeGame("game");
  const std::string damagedPartial =
      "quolvex: partial: damaged.dat holds what was converted of damaged.txt before the stop\n";
  const std::string damagedFailed =
      "quolvex: failed: damaged.txt: error at offset 0x00000069: no instruction has opcode 0x05\n";
  const struct {
    const char* args;
    std::string summary;
  } cases[] = {
      {"-j 2 good.txt x.txt", "quolvex: 2 files, 0 failures\n"},
      {"-j 2 good.txt damaged.txt",
       damagedFailed + damagedPartial + "quolvex: 2 files, 1 failure\n"},
      {"-j 2 --no-partial good.txt damaged.txt", damagedFailed + "quolvex: 2 files, 1 failure\n"},
      // Damaged files first, then the input side; each alone names its reason.
      {"-j 3 damaged.txt missing.txt empty.txt",
       damagedFailed +
           "quolvex: failed: empty.txt: error at offset 0x00000000: the header is shorter than "
           "28 bytes\n"
           "quolvex: failed: missing.txt: cannot read: No such file or directory\n" +
           damagedPartial +
           "quolvex: partial: empty.dat holds what was converted of empty.txt before the stop\n"
           "quolvex: 3 files, 3 failures\n"},
      {"-j 2 dup.txt dup.TXT",
       "quolvex: replaced: dup.dat, the output of dup.txt, by that of dup.TXT\n"
       "quolvex: 2 files, 0 failures\n"},
      // One reason of two files is one line; a damaged file's partial output
      // replaced by a later run of the same file.
      {"-j 2 damaged.txt damaged.txt",
       "quolvex: 2 files: error: no instruction has opcode 0x05 (first: damaged.txt, ...)\n" +
           damagedPartial +
           "quolvex: replaced: damaged.dat, the output of damaged.txt, by that of its last "
           "conversion\n"
           "quolvex: 2 files, 2 failures\n"},
  };
  for (const auto& k : cases) {
    const InProcessRun run = RunInProcess(game, Args(k.args));
    EXPECT_EQ(LastLinesFrom(run.err, "quolvex: failed: ", "quolvex: 2 files: ",
                            "quolvex: replaced: ", "quolvex: partial: "),
              k.summary)
        << k.args;
  }
}

// What a run leaves: each output as its file converts it, a previous
// output's mode kept, the later of two files of one output name, a partial
// output or, with --no-partial, the previous one; and nothing else.
TEST_F(Batch, OutputsLeft) {
  for (const bool partial : {true, false}) {
    SCOPED_TRACE(partial ? "partial" : "--no-partial");
    fs::remove_all(dir_ / "game");
    const fs::path game = MakeGame("game");
    WriteFile(game / "damaged.dat", "previous\n");
    FolderListing expected = ListFolder(game);
    const InProcessRun run =
        RunInProcess(game, Args(partial ? "-j 3" : "-j 3 --no-partial",
                                {"good.txt", "damaged.txt", "dup.txt", "dup.TXT", "sub/dup.txt"}));
    EXPECT_EQ(run.status, 1);
    const auto converted = [](const std::string& image, unsigned mode) {
      const std::string script = RunConversion(image).script;
      return EntryState{'f', mode, script.size(), script, 0};
    };
    expected["good.dat"] = converted(Dialogue("good"), 0600);
    expected["dup.dat"] = converted(Dialogue("dup"), 0644);
    expected["sub/dup.dat"] = converted(Dialogue("sub dup"), 0644);
    if (partial) expected["damaged.dat"] = converted(Damaged(), 0644);
    EXPECT_EQ(ListFolder(game), expected);
  }
}

// SIGINT, SIGTERM or SIGHUP while conversions wait on a full standard
// output: the run ends by the signal, prints nothing more, and leaves every
// output the previous one or a whole new one, and no temporary file.
TEST_F(Batch, InterruptedRun) {
  std::vector<std::string> names;
  std::vector<std::string> inputs;
  for (int k = 0; k < 8; ++k) {
    names.push_back("s" + std::to_string(k));
    inputs.push_back(names.back() + ".txt");
    WriteFile(dir_ / inputs.back(), LongDialogue(300 + k, static_cast<char>('a' + k)));
  }
  fs::create_directories(dir_ / "expected");
  for (const std::string& input : inputs) fs::copy_file(dir_ / input, dir_ / "expected" / input);
  ASSERT_EQ(RunInProcess(dir_ / "expected", Args("-j 4", inputs)).status, 0);
  const auto temporaryFiles = [&] {
    return std::count_if(fs::directory_iterator(dir_), fs::directory_iterator(),
                         [](const auto& e) { return e.path().filename().string()[0] == '.'; });
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const std::string& name : names) WriteFile(dir_ / (name + ".dat"), "previous\n");
    FullPipe full;
    ASSERT_TRUE(full.made());
    const int err = memfd_create("stderr", MFD_CLOEXEC);
    ChildProcess run(dir_, QuolvexCommand(Args("-j 4", inputs)), WithStreams(full.writer(), err));
    full.CloseWriter();
    ASSERT_GT(run.pid(), 0);
    // The first file's banner waits on the pipe; the threads that convert
    // the next ones wait for it too, to print theirs or to finish, each
    // with its output open (named or not) or in place.
    const auto outputsOpen = [&] {
      const std::vector<std::string> files = OpenFilesIn(run.pid(), dir_);
      return std::count_if(files.begin(), files.end(), [](const std::string& file) {
        return file.size() < 4 || file.compare(file.size() - 4, 4, ".txt") != 0;
      });
    };
    EXPECT_TRUE(WaitUntil([&] { return outputsOpen() >= 2; })) << outputsOpen();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.Signal(signal);
    const int status = run.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ReadAll(err), "") << signal;
    close(err);
    EXPECT_EQ(temporaryFiles(), 0) << signal;
    for (const std::string& name : names) {
      const std::string output = ReadFile(dir_ / (name + ".dat"));
      EXPECT_TRUE(output == "previous\n" || output == ReadFile(dir_ / "expected" / (name + ".dat")))
          << name << " after signal " << signal;
    }
  }
}

}  // namespace
}  // namespace quolvex::testing
