#include "cli/batch/progress_line.h"

#include <chrono>

namespace quolvex {
namespace {

constexpr auto kFirstShown = std::chrono::milliseconds(500);
constexpr auto kRedrawn = std::chrono::milliseconds(100);

}  // namespace

std::string ProgressText(const std::vector<std::string>& inputs,
                         const std::vector<FileProgress>& progress) {
  std::size_t done = 0;
  std::size_t current = progress.size();
  for (std::size_t k = 0; k < progress.size(); ++k) {
    if (progress[k].finished.load()) {
      ++done;
    } else if (current == progress.size() && progress[k].running.load()) {
      current = k;
    }
  }
  std::string text = "quolvex: ";
  if (inputs.size() > 1) {
    text += std::to_string(done) + " of " + std::to_string(inputs.size()) + " files";
    if (current < inputs.size()) text += ", ";
  }
  if (current < inputs.size()) {
    text += inputs[current];
    const std::int64_t size = progress[current].size.load();
    const std::int64_t decoded = progress[current].decoded.load();
    if (size > 0 && decoded > 0) {
      text += " " + std::to_string(decoded >= size ? 100 : decoded * 100 / size) + "%";
    }
  }
  return text;
}

ProgressLine::ProgressLine(bool shown, Console& console, const std::vector<std::string>& inputs,
                           const std::vector<FileProgress>& progress)
    : console_(console), inputs_(inputs), progress_(progress) {
  if (shown) thread_ = std::thread([this] { Run(); });
}

ProgressLine::~ProgressLine() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
  console_.EraseProgress();
}

void ProgressLine::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_for(lock, kFirstShown, [this] { return ending_; })) return;
  do {
    console_.ShowProgress(ProgressText(inputs_, progress_));
  } while (!wake_.wait_for(lock, kRedrawn, [this] { return ending_; }));
}

}  // namespace quolvex
