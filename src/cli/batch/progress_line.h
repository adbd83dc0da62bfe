// The progress line of a run on a terminal, redrawn in place a few times a
// second once the run has lasted a while, and erased when the run ends.
// Nothing of it is written when it is not shown. What it says is the
// caller's (the command layer's texts).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "cli/batch/console.h"

namespace quolvex {

struct ProgressDelays {
  std::chrono::milliseconds firstShown{500};  // a shorter run shows no line
  std::chrono::milliseconds redrawn{100};
};

class ProgressLine {
 public:
  // Shows `text()` on `console` while it lives, when `shown`; `text` is
  // called on the line's own thread.
  ProgressLine(bool shown, Console& console, std::function<std::string()> text,
               ProgressDelays delays = ProgressDelays());
  ~ProgressLine();  // erases the line
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void Run();

  Console& console_;
  std::function<std::string()> text_;
  ProgressDelays delays_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace quolvex
