// Runs of several files: each file converted as its single run converts
// it, the messages in argument order, outputs shared by two files left as
// the later one's, a summary, an interrupted run and the output folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/scenario_builder.h"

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

// Every file under `dir` (but the runner's own), with its bytes and mode.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    struct stat info {};
    lstat(entry.path().c_str(), &info);
    std::ostringstream mode;
    mode << std::oct << (info.st_mode & 07777) << " ";
    contents[name] = mode.str() + (entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>");
  }
  return contents;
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
  for (const std::string options : {"", "--no-partial", "-d out"}) {
    fs::remove_all(dir_ / "single");
    fs::remove_all(dir_ / "batch");
    const fs::path single = MakeGame("single");
    const fs::path batch = MakeGame("batch");
    std::string out;
    std::string err;
    int status = 0;
    std::string all;
    for (const char* file : kGameFiles) {
      const ProcessRun run = RunQuolvex(single, options + " '" + file + "'");
      out += run.out;
      err += run.err;
      status = std::max(status, run.status);
      all += std::string(" '") + file + "'";
    }
    const ProcessRun run = RunQuolvex(batch, "-j 4 " + options + all);
    EXPECT_EQ(run.out, out) << options;
    ASSERT_EQ(run.err.substr(0, err.size()), err) << options;
    EXPECT_EQ(run.status, status) << options;
    EXPECT_EQ(Contents(batch), Contents(single)) << options;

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
  for (const char* file : {"good.txt", "damaged.txt", "missing.txt"}) {
    fs::remove_all(dir_ / "single");
    fs::remove_all(dir_ / "batch");
    const fs::path single = MakeGame("single");
    const fs::path batch = MakeGame("batch");
    const ProcessRun plain = RunQuolvex(single, file);
    const ProcessRun jobs = RunQuolvex(batch, std::string("-j 8 ") + file);
    EXPECT_EQ(jobs.out, plain.out) << file;
    EXPECT_EQ(jobs.err, plain.err) << file;
    EXPECT_EQ(jobs.status, plain.status) << file;
    EXPECT_EQ(Contents(batch), Contents(single)) << file;
  }
}

// A refused command line touches nothing.
TEST_F(Batch, RefusedCommandLines) {
  WriteFile(dir_ / "a.txt", Dialogue("a"));
  WriteFile(dir_ / "b.txt", Dialogue("b"));
  for (const char* args : {"a.txt b.txt", "-j 1025 a.txt b.txt", "-j -1 a.txt", "-j",
                           "-j 2 a.txt -d out b.txt", "--lsit a.txt"}) {
    const ProcessRun run = RunQuolvex(dir_, args);
    EXPECT_EQ(run.out, "err argc\n") << args;
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_NE(run.err.find(" (quolvex --help "), std::string::npos) << run.err;
    EXPECT_EQ(Contents(dir_).size(), 2u) << args;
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
  fs::permissions(dir_ / "b", fs::perms::owner_read | fs::perms::owner_exec);  // read-only

  const ProcessRun run = RunQuolvex(dir_, "-j 2 -d out/game a/x.txt b/x.TXT b/y.dat");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "quolvex ... a/x.txt\nquolvex ... b/x.TXT\nquolvex ... b/y.dat\n");
  EXPECT_EQ(ReadFile(dir_ / "out/game/x.dat"), "from b\njump3 00000000\nend\n");
  EXPECT_TRUE(fs::exists(dir_ / "out/game/y.dat"));  // beside its input it would be itself
  EXPECT_EQ(run.err,
            "quolvex: replaced: out/game/x.dat, the output of a/x.txt, by that of b/x.TXT\n"
            "quolvex: 3 files, 0 failures\n");
  fs::permissions(dir_ / "b", fs::perms::owner_all);

  WriteFile(dir_ / "file", "not a folder");
  for (const char* args :
       {"-d file a/x.txt", "-j 2 -d file a/x.txt b/x.TXT", "-d file/sub a/x.txt"}) {
    const ProcessRun refused = RunQuolvex(dir_, args);
    const std::string folder =
        std::string(args).find("file/sub") != std::string::npos ? "file/sub" : "file";
    EXPECT_EQ(refused.status, 1) << args;
    EXPECT_EQ(refused.out, "err savefile: " + folder + "\n") << args;
    EXPECT_EQ(refused.err, "quolvex: " + folder + ": cannot create: Not a directory\n") << args;
    EXPECT_FALSE(fs::exists(dir_ / "a" / "x.dat")) << args;
  }
}

// SIGINT, SIGTERM or SIGHUP while conversions wait on a full standard
// output: the run ends by the signal, prints nothing more, and leaves every
// output the previous one or a whole new one, and no temporary file.
TEST_F(Batch, InterruptedRun) {
  std::vector<std::string> names;
  std::string args;
  for (int k = 0; k < 8; ++k) {
    names.push_back("s" + std::to_string(k));
    WriteFile(dir_ / (names.back() + ".txt"), LongDialogue(300 + k, static_cast<char>('a' + k)));
    args += " " + names.back() + ".txt";
  }
  fs::create_directories(dir_ / "expected");
  for (const std::string& name : names) {
    fs::copy_file(dir_ / (name + ".txt"), dir_ / "expected" / (name + ".txt"));
  }
  ASSERT_EQ(RunQuolvex(dir_ / "expected", "-j 4" + args).status, 0);
  const auto temporaryFiles = [&] {
    return std::count_if(fs::directory_iterator(dir_), fs::directory_iterator(),
                         [](const auto& e) { return e.path().filename().string()[0] == '.'; });
  };
  const auto waitFor = [](const auto& holds) {
    for (int k = 0; k < 1000 && !holds(); ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return holds();
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const std::string& name : names) WriteFile(dir_ / (name + ".dat"), "previous\n");
    // Standard output is a pipe that nobody reads, filled up.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'x');
    while (write(pipeEnds[1], filler.data(), filler.size()) > 0) {
    }
    fcntl(pipeEnds[1], F_SETFL, 0);
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
      const int err = open((dir_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(pipeEnds[1], 1);
      dup2(err, 2);
      if (chdir(dir_.c_str()) != 0) _exit(99);
      // A signal ignored by whoever started the tests stays ignored in the
      // run, as under nohup; these are to end it.
      for (const int ending : {SIGINT, SIGTERM, SIGHUP}) ::signal(ending, SIG_DFL);
      std::vector<std::string> argv = {QUOLVEX_BINARY, "-j", "4"};
      for (const std::string& name : names) argv.push_back(name + ".txt");
      std::vector<char*> pointers;
      for (std::string& arg : argv) pointers.push_back(arg.data());
      pointers.push_back(nullptr);
      execv(pointers[0], pointers.data());
      _exit(98);
    }
    close(pipeEnds[1]);
    // The first file's banner waits on the pipe; the threads that convert
    // the next ones wait for it too, to print theirs or to finish, each
    // with its output open (named or not) or in place.
    const auto outputsOpen = [&] {
      std::error_code ec;
      int open = 0;
      for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(run) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        const bool input = target.size() > 4 && target.compare(target.size() - 4, 4, ".txt") == 0;
        if (target.rfind(dir_.string() + "/", 0) == 0 && !input) ++open;
      }
      return open;
    };
    EXPECT_TRUE(waitFor([&] { return outputsOpen() >= 2; })) << outputsOpen();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(run, signal);
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    close(pipeEnds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ReadFile(dir_ / "err.txt"), "") << signal;
    EXPECT_EQ(temporaryFiles(), 0) << signal;
    for (const std::string& name : names) {
      const std::string output = ReadFile(dir_ / (name + ".dat"));
      EXPECT_TRUE(output == "previous\n" || output == ReadFile(dir_ / "expected" / (name + ".dat")))
          << name << " after signal " << signal;
    }
    fs::remove(dir_ / "err.txt");
  }
}

}  // namespace
}  // namespace quolvex::testing
