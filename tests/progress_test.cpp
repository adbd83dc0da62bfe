// The progress line: shown on a terminal, rewritten in place and erased
// before the summary; nothing of it into a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command/run_texts.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/in_process_run.h"
#include "tests/support/scenario_builder.h"
#include "tests/support/wait_until.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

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

// On a narrow terminal the file name's start goes first, then the name and
// its percentage; the files done of the files stay.
TEST(ProgressText, FitsTheWidthKeepingTheCount) {
  std::vector<FileProgress> progress(12);
  std::vector<std::string> names(12, "x.txt");
  names[3] = "scenario/SEEN0004.TXT";
  names[4] = "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86.TXT";  // three kana: two columns each
  std::vector<FileJob> jobs = JobsOf(names, progress);
  for (int k = 0; k < 3; ++k) progress[k].finished = true;
  progress[3].running = true;
  progress[3].size = 100;
  progress[3].decoded = 42;
  const struct {
    std::size_t columns;
    std::string line;
  } cases[] = {
      {80, "quolvex: 3 of 12 files, scenario/SEEN0004.TXT 42%"},
      {49, "quolvex: 3 of 12 files, scenario/SEEN0004.TXT 42%"},  // just fits
      {48, "quolvex: 3 of 12 files, ...ario/SEEN0004.TXT 42%"},
      {35, "quolvex: 3 of 12 files, ....TXT 42%"},
      {34, "quolvex: 3 of 12 files"},  // no room for "..." and four columns
      {10, "quolvex: 3 of 12 files"},  // the console cuts what is left
  };
  for (const auto& k : cases) EXPECT_EQ(ProgressText(jobs, NameStyle(), k.columns), k.line);
  progress[3].finished = true;
  progress[4].running = true;
  // A two-column character is never cut in half.
  EXPECT_EQ(ProgressText(jobs, NameStyle(), 34),
            "quolvex: 4 of 12 files, \xe3\x81\x82\xe3\x81\x84\xe3\x81\x86.TXT");
  EXPECT_EQ(ProgressText(jobs, NameStyle(), 33), "quolvex: 4 of 12 files, ...\xe3\x81\x86.TXT");
  EXPECT_EQ(ProgressText(jobs, NameStyle(), 32), "quolvex: 4 of 12 files, ....TXT");
}

// How many times `line` is drawn (at a line's start) in `shown`.
std::size_t TimesDrawn(const std::string& shown, const std::string& line) {
  std::size_t times = 0;
  for (std::size_t at = shown.find("\r" + line); at != std::string::npos;
       at = shown.find("\r" + line, at + 1)) {
    ++times;
  }
  return times;
}

// The line drawn at least twice, then, whatever the line said last (the
// run goes on once the FIFO has its scenario), erased just before the
// summary and not drawn again; `shown` is standard error.
void ExpectDrawnThenErased(const std::string& shown, const std::string& line) {
  EXPECT_GE(TimesDrawn(shown, line), 2u) << shown;  // redrawn
  const std::size_t summary = shown.find("quolvex: 3 files, 0 failures");
  ASSERT_NE(summary, std::string::npos) << shown;
  ASSERT_GE(summary, 2u) << shown;
  ASSERT_EQ(shown[summary - 1], '\r') << shown;
  const std::size_t blanksStart = shown.find_last_not_of(' ', summary - 2);
  ASSERT_NE(blanksStart, std::string::npos) << shown;
  ASSERT_EQ(shown[blanksStart], '\r') << shown;
  // The blanks cover the line drawn last, the one before them.
  const std::size_t lastDrawn = shown.rfind('\r', blanksStart - 1);
  ASSERT_NE(lastDrawn, std::string::npos) << shown;
  EXPECT_EQ(summary - 2 - blanksStart, blanksStart - lastDrawn - 1) << shown;
  EXPECT_EQ(shown.find(line, blanksStart), std::string::npos) << shown;  // not drawn again
}

constexpr const char* kBanners = "quolvex ... a.txt\nquolvex ... fifo.txt\nquolvex ... b.txt\n";

// Runs of a batch whose second file is a FIFO that gets its scenario only
// once the test gives it: the run waits there as long as the test wants.
class Progress : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    WriteFile(dir_ / "a.txt", OneLine());
    WriteFile(dir_ / "b.txt", OneLine());
    // Fatal on failure: with no FIFO, the later write would create a plain file and nothing would
    // hold the run back.
    ASSERT_EQ(mkfifo((dir_ / "fifo.txt").c_str(), 0644), 0);
  }

  // Runs the batch in-process on a thread of its own; the FIFO gets its
  // scenario once `ready(texts so far)` holds (or its deadline passes).
  template <typename Ready>
  InProcessRun RunInProcessUntil(InProcessSetup setup, const Ready& ready) {
    GatheredTexts texts;
    setup.texts = &texts;
    InProcessRun run;
    std::thread batch([&] {
      run = RunInProcess(dir_, {"-j", "1", "a.txt", "fifo.txt", "b.txt"}, setup);
    });
    EXPECT_TRUE(WaitUntil([&] { return ready(texts); }));
    WriteFile(dir_ / "fifo.txt", OneLine());  // opens the FIFO: the run goes on
    batch.join();
    return run;
  }

  // The program itself, its standard error a terminal and standard output a
  // file; once the line has been drawn twice, the FIFO gets its scenario,
  // or with `signal` the run gets that signal.
  std::string RunOnTerminal(const std::string& line, int signal = 0) {
    int terminal = -1;
    const pid_t run = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (run == 0) {
      const int out = open((dir_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      if (chdir(dir_.c_str()) != 0) _exit(99);
      const std::string program = TestedProgram();
      execl(program.c_str(), program.c_str(), "-j", "1", "a.txt", "fifo.txt", "b.txt", nullptr);
      _exit(98);
    }
    std::string shown;
    bool ended = false;
    // Reads what the terminal shows, for a moment; `ended` once the run
    // has closed it.
    const auto read = [&] {
      pollfd ready{terminal, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) return ended;
      char buffer[4096];
      const ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got <= 0) return ended = true;
      shown.append(buffer, static_cast<std::size_t>(got));
      return ended;
    };
    EXPECT_TRUE(WaitUntil([&] { return read() || TimesDrawn(shown, line) >= 2; })) << shown;
    if (signal != 0) {
      kill(run, signal);
    } else {
      WriteFile(dir_ / "fifo.txt", OneLine());
    }
    EXPECT_TRUE(WaitUntil(read)) << shown;
    int status = 0;
    waitpid(run, &status, 0);
    close(terminal);
    if (signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    return shown;
  }
};

// Through the program, which finds that standard error is a terminal and
// draws the line there after its first delay.
TEST_F(Progress, RewrittenInPlaceOnATerminalAndErasedBeforeTheSummary) {
  const std::string line = "quolvex: 1 of 3 files, fifo.txt";
  ExpectDrawnThenErased(RunOnTerminal(line), line);
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), kBanners);
}

// A signal that ends the run erases the line first: the terminal is left
// with no line that has no end.
TEST_F(Progress, ASignalErasesTheLine) {
  const std::string line = "quolvex: 1 of 3 files, fifo.txt";
  for (const int signal : {SIGTERM, SIGINT}) {
    const std::string shown = RunOnTerminal(line, signal);
    const std::string erase = "\r" + std::string(line.size(), ' ') + "\r";
    ASSERT_GE(shown.size(), erase.size()) << shown;
    EXPECT_EQ(shown.substr(shown.size() - erase.size()), erase) << signal << ": " << shown;
  }
}

// In-process, with short delays: the same on a terminal of any width, the
// line kept one column short of the width (the file name goes first, the
// files done of the files stay), and erased before any text printed
// meanwhile.
TEST_F(Progress, DrawnWithinTheWidthAndErasedBeforeTheSummary) {
  const std::string line = "quolvex: 1 of 3 files, fifo.txt";
  for (const std::size_t columns : {std::size_t{80}, std::size_t{28}}) {
    InProcessSetup setup;
    setup.errorIsTerminal = true;
    setup.columns = columns;
    setup.delays = {std::chrono::milliseconds(5), std::chrono::milliseconds(2)};
    const std::string shown = line.size() < columns ? line : "quolvex: 1 of 3 files";
    const InProcessRun run = RunInProcessUntil(
        setup, [&](const GatheredTexts& texts) { return TimesDrawn(texts.Err(), shown) >= 2; });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kBanners) << columns;
    ExpectDrawnThenErased(run.err, shown);
    // A text printed while the line is shown comes after the line is erased:
    // the FIFO's banner, printed once its scenario has come.
    const std::string erased = "\r" + std::string(shown.size(), ' ') + "\r";
    EXPECT_NE(run.log.find(erased + "quolvex ... fifo.txt\n"), std::string::npos) << run.log;
    if (shown != line) {
      EXPECT_EQ(run.err.find(line), std::string::npos) << run.err;
    }
  }
}

// A run that ends before the first delay shows nothing.
TEST_F(Progress, ShortRunShowsNone) {
  InProcessSetup setup;
  setup.errorIsTerminal = true;
  setup.delays = {std::chrono::minutes(1), std::chrono::milliseconds(2)};
  const InProcessRun run = RunInProcessUntil(setup, [](const GatheredTexts&) { return true; });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quolvex: 3 files, 0 failures\n");
}

// Standard error that is not a terminal gets no line, however long the
// run: here it waits at the FIFO for a hundred first delays.
TEST_F(Progress, NoneIntoAFile) {
  InProcessSetup setup;
  setup.errorIsTerminal = false;
  setup.delays = {std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
  const auto start = std::chrono::steady_clock::now();
  const InProcessRun run = RunInProcessUntil(setup, [&](const GatheredTexts& texts) {
    return texts.Out().rfind("quolvex ... a.txt\n", 0) == 0 &&
           std::chrono::steady_clock::now() - start > std::chrono::milliseconds(100);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBanners);
  EXPECT_EQ(run.err, "quolvex: 3 files, 0 failures\n");
}

}  // namespace
}  // namespace quolvex::testing
