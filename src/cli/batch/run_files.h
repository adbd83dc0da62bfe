// A run that converts FILEs: each as "quolvex FILE" converts it, several at
// a time on threads of one process, in an order that leaves what the single
// runs would leave one after another (RunOrder).
#pragma once

#include <cstddef>
#include <vector>

#include "cli/batch/run_order.h"
#include "cli/batch/thread_budget.h"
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

// Converts every job on up to `threads` threads (the calling one among
// them; those the system cannot start are done without) and returns each
// file's result, in the order of `jobs`. A conversion that ran out of
// memory or of file descriptors beside others is tried again (Schedule),
// and only its last try is reported. `order` is for every job of a run of
// two or more; a single job is run without one.
std::vector<FileResult> RunFiles(const std::vector<FileJob>& jobs, const RunOrder& order,
                                 std::size_t threads, RunEvents& events);

}  // namespace quolvex
