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

// Writes a text to standard output or standard error (`stream` is stdout
// or stderr): Print (platform/command_line.h) for the program; a test
// gathers the texts instead.
using TextWriter = void (*)(std::FILE* stream, std::string_view text, void* context);

// Where a run's texts go, and what standard error is.
struct RunStreams {
  TextWriter write = nullptr;  // null: Print
  void* context = nullptr;
  // Standard error is a terminal that may show the progress line, and its
  // width in columns.
  bool errorIsTerminal = false;
  std::size_t columns = 80;
};

class Console {
 public:
  explicit Console(const RunStreams& streams)
      : streams_(streams), progress_(streams.errorIsTerminal), columns_(streams.columns) {}

  void Print(std::FILE* stream, std::string_view text);
  // Draws `line` over the progress line shown, cut to the terminal's width.
  void ShowProgress(std::string_view line);
  void EraseProgress();
  // From now on nothing is printed (the run was interrupted). Takes no
  // lock: a signal's thread calls it while a print may be blocked.
  void Silence() { silenced_.store(true); }

 private:
  void EraseLocked();
  void Write(std::FILE* stream, std::string_view text) const;

  RunStreams streams_;
  std::mutex mutex_;
  bool progress_;
  std::size_t columns_;
  std::size_t shownColumns_ = 0;  // of the progress line on the terminal now
  std::atomic<bool> silenced_{false};
};

}  // namespace quolvex
