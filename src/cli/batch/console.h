// Standard output and standard error shared by the threads of a run: each
// text printed whole and flushed at once, and the progress line, when a
// terminal shows one, erased before any text and redrawn after.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace quolvex {

class Console {
 public:
  // `progress`: standard error is a terminal that may show the progress
  // line; `columns` is its width.
  Console(bool progress, std::size_t columns) : progress_(progress), columns_(columns) {}

  void Print(std::FILE* stream, std::string_view text);
  // Draws `line` over the progress line shown, cut to the terminal's width.
  void ShowProgress(std::string_view line);
  void EraseProgress();
  // From now on nothing is printed (the run was interrupted). Takes no
  // lock: a signal's thread calls it while a print may be blocked.
  void Silence() { silenced_.store(true); }

 private:
  void EraseLocked();

  std::mutex mutex_;
  bool progress_;
  std::size_t columns_;
  std::size_t shownColumns_ = 0;  // of the progress line on the terminal now
  std::atomic<bool> silenced_{false};
};

}  // namespace quolvex
