// The progress line: shown on a terminal, rewritten in place and erased
// before the summary; nothing of it into a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command/run_texts.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

std::string OneLine() {
  Scenario s;
  s.Byte(0xfe).Str("line").Byte(0x00);
  return s.bytes();
}

// Jobs named `inputs`, each with its progress.
std::vector<FileJob> JobsOf(const std::vector<std::string>& inputs,
                            std::vector<FileProgress>& progress) {
  std::vector<FileJob> jobs(inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    jobs[k].input = inputs[k];
    jobs[k].progress = &progress[k];
  }
  return jobs;
}

TEST(ProgressText, FilesDoneTheCurrentFileAndHowFar) {
  std::vector<FileProgress> progress(3);
  const std::vector<FileJob> jobs = JobsOf({"a.txt", "b.txt", "c.txt"}, progress);
  EXPECT_EQ(ProgressText(jobs), "quolvex: 0 of 3 files");
  progress[0].running = true;
  progress[0].finished = true;
  progress[1].running = true;
  progress[2].running = true;
  EXPECT_EQ(ProgressText(jobs), "quolvex: 1 of 3 files, b.txt");  // the earliest
  progress[1].size = 200;
  progress[1].decoded = 84;
  EXPECT_EQ(ProgressText(jobs), "quolvex: 1 of 3 files, b.txt 42%");
  std::vector<FileProgress> one(1);
  one[0].running = true;
  one[0].size = 1000;
  one[0].decoded = 1000;
  EXPECT_EQ(ProgressText(JobsOf({"big.txt"}, one)), "quolvex: big.txt 100%");
}

class Progress : public FolderTest {
 protected:
  // Runs a batch whose second file is a FIFO that gets its scenario only
  // after `wait`: its standard error is a terminal, standard output a file.
  std::string RunOnTerminal(std::chrono::milliseconds wait) {
    int terminal = -1;
    const pid_t run = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (run == 0) {
      const int out = open((dir_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      if (chdir(dir_.c_str()) != 0) _exit(99);
      execl(QUOLVEX_BINARY, QUOLVEX_BINARY, "-j", "1", "a.txt", "fifo.txt", "b.txt", nullptr);
      _exit(98);
    }
    std::string shown;
    const auto readFor = [&](std::chrono::milliseconds span) {
      const auto end = std::chrono::steady_clock::now() + span;
      char buffer[4096];
      while (std::chrono::steady_clock::now() < end) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) continue;
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) return false;
        shown.append(buffer, static_cast<std::size_t>(got));
      }
      return true;
    };
    readFor(wait);
    WriteFile(dir_ / "fifo.txt", OneLine());  // opens the FIFO: the run goes on
    while (readFor(std::chrono::milliseconds(200))) {
    }
    int status = 0;
    waitpid(run, &status, 0);
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return shown;
  }

  void SetUp() override {
    FolderTest::SetUp();
    WriteFile(dir_ / "a.txt", OneLine());
    WriteFile(dir_ / "b.txt", OneLine());
    ASSERT_EQ(mkfifo((dir_ / "fifo.txt").c_str(), 0644), 0);
  }
};

TEST_F(Progress, RewrittenInPlaceOnATerminalAndErasedBeforeTheSummary) {
  const std::string shown = RunOnTerminal(std::chrono::milliseconds(1200));
  const std::string line = "quolvex: 1 of 3 files, fifo.txt";
  const std::size_t first = shown.find("\r" + line);
  ASSERT_NE(first, std::string::npos) << shown;
  EXPECT_NE(shown.find("\r" + line, first + 1), std::string::npos) << shown;  // redrawn
  const std::size_t summary = shown.find("quolvex: 3 files, 0 failures");
  ASSERT_NE(summary, std::string::npos) << shown;
  const std::string erase = "\r" + std::string(line.size(), ' ') + "\r";
  const std::size_t erased = shown.rfind(erase, summary);
  ASSERT_NE(erased, std::string::npos) << shown;
  EXPECT_EQ(erased + erase.size(), summary) << shown;
  EXPECT_EQ(shown.find(line, erased), std::string::npos) << shown;  // not drawn again
  EXPECT_EQ(ReadFile(dir_ / "out.txt"),
            "quolvex ... a.txt\nquolvex ... fifo.txt\nquolvex ... b.txt\n");
}

TEST_F(Progress, ShortRunShowsNone) {
  const std::string shown = RunOnTerminal(std::chrono::milliseconds(0));
  EXPECT_EQ(shown.find("of 3 files"), std::string::npos) << shown;
}

TEST_F(Progress, NoneIntoAFile) {
  std::string command =
      "cd '" + dir_.string() + "' && { sleep 1.2; cat a.txt >fifo.txt; } & cd '" + dir_.string() +
      "' && '" QUOLVEX_BINARY "' -j 1 a.txt fifo.txt b.txt >out.txt 2>err.txt; wait";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ / "err.txt"), "quolvex: 3 files, 0 failures\n");
}

}  // namespace
}  // namespace quolvex::testing
