// A conversion command run in the test's own process, as the program runs
// it, without starting the program: its options parsed from arguments, its
// texts gathered instead of printed, its progress line's delays chosen.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch/console.h"
#include "cli/batch/progress_line.h"
#include "cli/command/convert_command.h"
#include "cli/command/options.h"
#include "cli/platform/process_setup.h"
#include "tests/support/binary_runner.h"

namespace quolvex::testing {

// A run's texts as it writes them: each stream apart, and both in the
// order of the writes, as one log would show them. Another thread may
// read them while the run goes on.
class GatheredTexts {
 public:
  // A TextWriter whose context is a GatheredTexts.
  static void Write(std::FILE* stream, std::string_view text, void* context) {
    auto& texts = *static_cast<GatheredTexts*>(context);
    const std::lock_guard<std::mutex> lock(texts.mutex_);
    (stream == stdout ? texts.out_ : texts.err_).append(text);
    texts.log_.append(text);
  }

  std::string Out() const { return Locked(out_); }
  std::string Err() const { return Locked(err_); }
  std::string Log() const { return Locked(log_); }

 private:
  std::string Locked(const std::string& text) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return text;
  }

  mutable std::mutex mutex_;
  std::string out_;
  std::string err_;
  std::string log_;
};

struct InProcessSetup {
  // What standard error is: a terminal of `columns` shows the progress line.
  bool errorIsTerminal = false;
  std::size_t columns = 80;
  ProgressDelays delays;
  // Where the texts go as they are written, for a test that watches them
  // from another thread; null: the run's own.
  GatheredTexts* texts = nullptr;
  // What the output files may use: the program's, or calls that fail.
  OutputCapabilities capabilities = SystemCapabilities();
};

// What the run printed and its exit status, as ProcessRun has them for
// the program, and `log`: both streams in the order they were written.
struct InProcessRun : ProcessRun {
  std::string log;
};

// The working folder moved to `dir` while it lives, and back. It is the
// process's: nothing else may run meanwhile that reads relative paths.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& dir) : saved_(open(".", O_RDONLY | O_DIRECTORY)) {
    EXPECT_GE(saved_, 0);
    EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
  }
  ~InFolder() {
    EXPECT_EQ(fchdir(saved_), 0);
    close(saved_);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  int saved_;
};

// Runs "quolvex ARGS" in `dir`, in-process. Only conversions run here
// (the other commands print through the program's own streams): other
// arguments fail the test.
inline InProcessRun RunInProcess(const std::filesystem::path& dir,
                                 const std::vector<std::string>& args,
                                 const InProcessSetup& setup = {}) {
  InProcessRun run;
  run.status = -1;
  const Options options = ParseOptions(args);
  if (options.command != Command::kConvert) {
    ADD_FAILURE() << "not a conversion: " << options.usage;
    return run;
  }
  GatheredTexts own;
  GatheredTexts& texts = setup.texts != nullptr ? *setup.texts : own;
  RunStreams streams;
  streams.write = &GatheredTexts::Write;
  streams.context = &texts;
  streams.errorIsTerminal = setup.errorIsTerminal;
  streams.columns = setup.columns;
  {
    const InFolder folder(dir);
    run.status = ConvertCommand(options, setup.capabilities, streams, setup.delays);
  }
  run.out = texts.Out();
  run.err = texts.Err();
  run.log = texts.Log();
  return run;
}

}  // namespace quolvex::testing
