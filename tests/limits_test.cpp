// Runs of many files under the limits of real machines: threads that cannot
// start, memory that runs out beside other conversions, few file
// descriptors, an affinity mask; and paths that lead to one file without
// being spelled alike. Each is checked against the single runs of its
// files, one after another, under the same limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// `lines` message lines of about 1 KiB.
std::string LongDialogue(int lines, char letter) {
  Scenario s;
  for (int k = 0; k < lines; ++k) s.Byte(0xfe).Str(std::string(1000, letter));
  s.Byte(0x00);
  return s.bytes();
}

// Every file under `dir` but the runner's own, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink()) {
      contents[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else {
      contents[name] = entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
    }
  }
  return contents;
}

bool Sanitized() {
#ifdef QUOLVEX_SANITIZED
  return true;
#else
  return false;
#endif
}

class BatchLimits : public FolderTest {
 protected:
  // Makes `files` inputs s00.TXT... in `folder`, made by `make(k)`, and
  // returns their names.
  template <typename Make>
  std::vector<std::string> MakeFiles(const fs::path& folder, int files, Make make) {
    fs::create_directories(folder);
    std::vector<std::string> names;
    for (int k = 0; k < files; ++k) {
      names.push_back((k < 10 ? "s0" : "s") + std::to_string(k) + ".TXT");
      WriteFile(folder / names.back(), make(k));
    }
    return names;
  }

  // The run of `args` over `files` in "batch" against their single runs in
  // "single", each under `before`: the same standard output, the single
  // runs' standard error followed by a summary, the highest status and the
  // same files. Returns the batch's summary.
  std::string ExpectTheSingleRuns(const std::vector<std::string>& files, const std::string& args,
                                  const std::string& before, const std::string& what) {
    std::string out;
    std::string err;
    int status = 0;
    std::string all;
    for (const std::string& file : files) {
      const ProcessRun run = RunQuolvex(dir_ / "single", "'" + file + "'", before);
      out += run.out;
      err += run.err;
      status = std::max(status, run.status);
      all += " '" + file + "'";
    }
    const ProcessRun run = RunQuolvex(dir_ / "batch", args + all, before);
    EXPECT_EQ(run.out, out) << what;
    EXPECT_EQ(run.err.substr(0, err.size()), err) << what;
    EXPECT_EQ(run.status, status) << what;
    EXPECT_EQ(Contents(dir_ / "batch"), Contents(dir_ / "single")) << what;
    return run.err.size() >= err.size() ? run.err.substr(err.size()) : std::string();
  }

  template <typename Make>
  std::vector<std::string> MakeBoth(int files, Make make) {
    fs::remove_all(dir_ / "single");
    fs::remove_all(dir_ / "batch");
    MakeFiles(dir_ / "single", files, make);
    return MakeFiles(dir_ / "batch", files, make);
  }
};

// Too little address space for the threads asked for: the run converts
// every file with the threads that could start, and a file that ran out of
// memory beside others is tried again alone. One whose single run runs out
// of memory is reported as such, and the others go on.
TEST_F(BatchLimits, ThreadsOrMemoryThatCannotBeHad) {
  if (Sanitized()) GTEST_SKIP() << "a limit of address space does not mix with the sanitizers";
  const auto files = [](int k) { return LongDialogue(250 + 5 * k, static_cast<char>('a' + k)); };
  for (const char* limit :
       {"ulimit -v 40000;", "ulimit -v 60000;", "ulimit -s 256; ulimit -v 10000;"}) {
    const std::vector<std::string> names = MakeBoth(10, files);
    EXPECT_EQ(ExpectTheSingleRuns(names, "-j 8", limit, limit), "quolvex: 10 files, 0 failures\n");
  }
  // The sixth needs far more than the limit; alone too.
  const auto oneTooBig = [&](int k) {
    if (k != 5) return files(k);
    Scenario big;
    big.Byte(0xfe).Str(std::string(std::size_t{24} << 20, 'z')).Byte(0x00);
    return big.bytes();
  };
  const std::vector<std::string> names = MakeBoth(10, oneTooBig);
  const std::string summary =
      ExpectTheSingleRuns(names, "-j 8", "ulimit -s 256; ulimit -v 30000;", "one too big");
  EXPECT_EQ(summary,
            "quolvex: failed: s05.TXT: error at offset 0x00000000: out of memory\n"
            "quolvex: 10 files, 1 failure\n");
}

// An ordinary user allowed 4 processes: the run gets fewer threads than it
// asks for, and converts every file.
TEST_F(BatchLimits, ThreadsThatCannotStart) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr ||
      std::system("setpriv --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root, the user nobody and setpriv, to run as another user";
  }
  // The program and the folder as the other user reaches them.
  fs::permissions(dir_, fs::perms::all);
  fs::copy_file(TestedProgram(), dir_ / "quolvex");
  fs::permissions(dir_ / "quolvex", fs::perms::owner_all | fs::perms::group_exec |
                                        fs::perms::group_read | fs::perms::others_exec |
                                        fs::perms::others_read);
  const std::vector<std::string> names =
      MakeBoth(10, [](int k) { return LongDialogue(200, static_cast<char>('a' + k)); });
  for (const char* folder : {"single", "batch"}) {
    if (chown((dir_ / folder).c_str(), nobody->pw_uid, nobody->pw_gid) != 0) FAIL() << folder;
  }
  // The program that the runs name is the copy, run by a shell as the
  // other user, under the limit.
  const char* tested = std::getenv("QUOLVEX_TEST_PROGRAM");
  const std::string previous = tested != nullptr ? tested : "";
  setenv("QUOLVEX_TEST_PROGRAM", (dir_ / "quolvex").c_str(), 1);
  const std::string asNobody = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
                               " --regid=" + std::to_string(nobody->pw_gid) +
                               " --clear-groups bash -c 'ulimit -u 4; exec \"$0\" \"$@\"'";
  const std::string summary = ExpectTheSingleRuns(names, "-j 8", asNobody, "ulimit -u 4");
  setenv("QUOLVEX_TEST_PROGRAM", previous.c_str(), 1);
  EXPECT_EQ(summary, "quolvex: 10 files, 0 failures\n");
  EXPECT_TRUE(fs::exists(dir_ / "batch" / "s09.dat"));
}

// Far more jobs than open files allowed: each file converts as its single
// run does.
TEST_F(BatchLimits, FewFileDescriptors) {
  const std::vector<std::string> names =
      MakeBoth(64, [](int k) { return LongDialogue(100 + k, static_cast<char>('a' + k % 26)); });
  EXPECT_EQ(ExpectTheSingleRuns(names, "-j 64", "ulimit -n 32;", "ulimit -n 32"),
            "quolvex: 64 files, 0 failures\n");
}

// -j 0 starts one conversion thread per processor that the process may run
// on. The inputs are FIFOs, whose opens wait for a writer: every thread
// that took one waits there, to be counted.
TEST_F(BatchLimits, OneThreadPerUsableProcessor) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mine)) processors.push_back(cpu);
  }
  if (processors.size() < 3) GTEST_SKIP() << "needs 3 processors to run on 2 of them";
  cpu_set_t two;
  CPU_ZERO(&two);
  CPU_SET(processors[0], &two);
  CPU_SET(processors[1], &two);
  constexpr int kFiles = 8;
  std::vector<std::string> argv = {TestedProgram(), "-j", "0"};
  for (int k = 0; k < kFiles; ++k) {
    argv.push_back("f" + std::to_string(k) + ".TXT");
    ASSERT_EQ(mkfifo((dir_ / argv.back()).c_str(), 0600), 0);
  }
  const pid_t run = fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    if (sched_setaffinity(0, sizeof two, &two) != 0 || chdir(dir_.c_str()) != 0) _exit(99);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(98);
  }
  // The threads of the run that wait in the open of a FIFO (the process may
  // have others of its own, such as a sanitizer's).
  const auto opening = [&] {
    std::error_code ec;
    int waiting = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(run) + "/task", ec)) {
      std::istringstream call(ReadFile(task.path() / "syscall"));
      long number = -1;
      if (call >> number && number == SYS_openat) ++waiting;
    }
    return waiting;
  };
  for (int k = 0; k < 500 && opening() < 2; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(opening(), 2);
  // Each FIFO is written once its reader has opened it.
  const std::string scenario = LongDialogue(3, 'f');
  for (int k = 0; k < kFiles; ++k) {
    const fs::path fifo = dir_ / argv[3 + k];
    int fd = -1;
    for (int tries = 0; tries < 1000 && fd < 0; ++tries) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) {
      kill(run, SIGKILL);
      waitpid(run, nullptr, 0);
      FAIL() << "nobody opened " << fifo;
    }
    fcntl(fd, F_SETFL, 0);
    EXPECT_EQ(write(fd, scenario.data(), scenario.size()), static_cast<ssize_t>(scenario.size()));
    close(fd);
  }
  int status = 0;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir_ / "out.txt");
  for (int k = 0; k < kFiles; ++k) {
    EXPECT_TRUE(fs::exists(dir_ / ("f" + std::to_string(k) + ".dat"))) << k;
  }
}

// Two names of one output that does not exist yet: the files never run at
// once, the later one's output stays and the summary says it replaced the
// earlier one.
TEST_F(BatchLimits, TwoNamesOfAnOutputNotMadeYet) {
  WriteFile(dir_ / "p.TXT", LongDialogue(3000, 'p'));
  WriteFile(dir_ / "q.TXT", LongDialogue(2, 'q'));
  fs::create_directory(dir_ / "expected");
  fs::copy_file(dir_ / "q.TXT", dir_ / "expected" / "q.TXT");
  ASSERT_EQ(RunQuolvex(dir_ / "expected", "q.TXT").status, 0);
  const std::string expected = ReadFile(dir_ / "expected" / "q.dat");
  for (int k = 0; k < 5; ++k) {
    fs::remove(dir_ / "q.dat");
    fs::remove(dir_ / "p.dat");
    fs::create_symlink("q.dat", dir_ / "p.dat");
    const ProcessRun run = RunQuolvex(dir_, "-j 2 p.TXT q.TXT");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir_ / "q.dat"), expected) << k;
    EXPECT_EQ(run.err,
              "quolvex: replaced: q.dat, the output of p.TXT, by that of q.TXT\n"
              "quolvex: 2 files, 0 failures\n");
  }
}

// An input that is a link to an earlier file's output not made yet: as in
// the single runs in order, it waits for that output and reads it.
TEST_F(BatchLimits, InputThatIsALinkToAnEarlierOutput) {
  for (int k = 0; k < 3; ++k) {
    fs::remove_all(dir_ / "single");
    fs::remove_all(dir_ / "batch");
    for (const char* folder : {"single", "batch"}) {
      fs::create_directory(dir_ / folder);
      WriteFile(dir_ / folder / "x.TXT", LongDialogue(2000, 'x'));
      fs::create_symlink("x.dat", dir_ / folder / "y.TXT");
    }
    const std::string summary = ExpectTheSingleRuns({"x.TXT", "y.TXT"}, "-j 2", "", "y.TXT");
    // y.TXT read the new script, which is no scenario: what it converted of
    // it before the stop is kept.
    EXPECT_NE(summary.find("quolvex: 2 files"), std::string::npos) << summary;
    EXPECT_TRUE(fs::exists(dir_ / "batch" / "y.dat"));
  }
}

// Into an output folder, names that differ only in case: a folder that
// tells them apart keeps both and nothing is reported (a folder that folds
// them is run_order_test's).
TEST_F(BatchLimits, NamesThatDifferOnlyInCase) {
  fs::create_directories(dir_ / "one");
  fs::create_directories(dir_ / "two");
  WriteFile(dir_ / "one" / "SEEN.TXT", LongDialogue(500, 'u'));
  WriteFile(dir_ / "two" / "seen.txt", LongDialogue(2, 'l'));
  const ProcessRun run = RunQuolvex(dir_, "-j 2 -d out one/SEEN.TXT two/seen.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quolvex: 2 files, 0 failures\n");
  EXPECT_NE(ReadFile(dir_ / "out" / "SEEN.dat").find("uuu"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "out" / "seen.dat").find("lll"), std::string::npos);
}

// On POSIX a '\' is part of a file name, not the end of a folder's.
TEST_F(BatchLimits, BackslashIsPartOfAName) {
  WriteFile(dir_ / "disc1\\SEEN.TXT", LongDialogue(2, '1'));
  WriteFile(dir_ / "disc2\\SEEN.TXT", LongDialogue(2, '2'));
  const ProcessRun run = RunQuolvex(dir_, "-j 2 -d out 'disc1\\SEEN.TXT' 'disc2\\SEEN.TXT'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quolvex: 2 files, 0 failures\n");
  EXPECT_NE(ReadFile(dir_ / "out" / "disc1\\SEEN.dat").find("111"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "out" / "disc2\\SEEN.dat").find("222"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "out" / "SEEN.dat"));
  ASSERT_EQ(RunQuolvex(dir_, "'disc1\\SEEN.TXT'").status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "disc1\\SEEN.dat"));
}

}  // namespace
}  // namespace quolvex::testing
