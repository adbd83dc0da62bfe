// A run that converts FILEs: each as "quolvex FILE" converts it, several at
// a time on threads of one process, in an order that leaves what the single
// runs would leave one after another (RunOrder).
#pragma once

#include <cstddef>
#include <vector>

#include "cli/batch/run_order.h"
#include "cli/convert/convert_file.h"

namespace quolvex {

// Where each file of the run reports (FileEvents), given by the caller.
class RunEvents {
 public:
  RunEvents() = default;
  RunEvents(const RunEvents&) = delete;
  RunEvents& operator=(const RunEvents&) = delete;
  virtual ~RunEvents() = default;

  virtual FileEvents& For(std::size_t file) = 0;
};

// The conversion threads of a run: `jobs` (0: one per processor), at most
// one per file and at least one.
std::size_t ThreadsFor(int jobs, std::size_t files);

// Converts every job on `threads` threads (the calling one among them) and
// returns each file's result, in the order of `jobs`.
std::vector<FileResult> RunFiles(const std::vector<FileJob>& jobs, const RunOrder& order,
                                 std::size_t threads, RunEvents& events);

}  // namespace quolvex
