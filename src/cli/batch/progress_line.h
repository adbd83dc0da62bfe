// The progress line of a run on a terminal: files done of files, the
// current file and how far through it the conversion is, redrawn in place
// a few times a second once the run has lasted half a second, and erased
// when the run ends. Nothing of it is written when it is not shown.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/batch/console.h"
#include "cli/convert/convert_file.h"

namespace quolvex {

// What the line says: "quolvex: 3 of 10 files, SEEN0004.TXT 42%", or for a
// run of one file "quolvex: SEEN0004.TXT 42%". The percentage is left out
// until the conversion has said how far it is.
std::string ProgressText(const std::vector<std::string>& inputs,
                         const std::vector<FileProgress>& progress);

class ProgressLine {
 public:
  // Shows the line on `console` while it lives, when `shown`.
  ProgressLine(bool shown, Console& console, const std::vector<std::string>& inputs,
               const std::vector<FileProgress>& progress);
  ~ProgressLine();  // erases the line
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void Run();

  Console& console_;
  const std::vector<std::string>& inputs_;
  const std::vector<FileProgress>& progress_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace quolvex
