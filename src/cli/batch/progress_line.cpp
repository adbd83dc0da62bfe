/*
 * Calls the text callback on a thread of its own that waits on a condition variable between
 * redraws, so that the destructor can end it without sitting out a delay.
 */
#include "cli/batch/progress_line.h"

#include <utility>

#include "cli/batch/thread_budget.h"

namespace quolvex {

ProgressLine::ProgressLine(bool shown, Console& console, std::function<std::string()> text,
                           ProgressDelays delays)
    : console_(console), text_(std::move(text)), delays_(delays) {
  // Without a thread of its own the run goes on without the line.
  if (shown) TryStartThread(thread_, [this] { Run(); });
}

ProgressLine::~ProgressLine() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // Erased only after the join, so that no redraw can follow the erasure.
  console_.EraseProgress();
}

void ProgressLine::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_for(lock, delays_.firstShown, [this] { return ending_; })) return;
  do {
    console_.ShowProgress(text_());
  } while (!wake_.wait_for(lock, delays_.redrawn, [this] { return ending_; }));
}

}  // namespace quolvex
