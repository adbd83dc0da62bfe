#include "cli/batch/schedule.h"

#include <algorithm>

namespace quolvex {

Schedule::Schedule(const RunOrder& order)
    : waiting_(order.waitsFor.size()), unblocks_(order.waitsFor.size()) {
  for (std::size_t k = 0; k < order.waitsFor.size(); ++k) {
    std::vector<std::size_t> waits = order.waitsFor[k];
    std::sort(waits.begin(), waits.end());
    waits.erase(std::unique(waits.begin(), waits.end()), waits.end());
    waiting_[k] = waits.size();
    for (const std::size_t earlier : waits) unblocks_[earlier].push_back(k);
    if (waits.empty()) ready_.insert(k);
  }
}

bool Schedule::Next(std::size_t& file) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !ready_.empty() || handedOut_ == waiting_.size(); });
  if (ready_.empty()) return false;
  file = *ready_.begin();
  ready_.erase(ready_.begin());
  ++handedOut_;
  return true;
}

void Schedule::Done(std::size_t file) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const std::size_t later : unblocks_[file]) {
      if (--waiting_[later] == 0) ready_.insert(later);
    }
  }
  changed_.notify_all();
}

}  // namespace quolvex
