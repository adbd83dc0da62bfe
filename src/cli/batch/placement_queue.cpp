/*
 * Hands entries between threads first in, first out, within a capacity; pushers and poppers wait
 * on one condition variable, so each change wakes them all.
 */
#include "cli/batch/placement_queue.h"

namespace quolvex {

bool PlacementQueue::Push(std::size_t file, ConvertedFile& converted) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || entries_.size() < capacity_; });
    // Nothing has been moved yet: `converted` is still intact for the caller.
    if (closed_) return false;
    entries_.push_back(Entry{file, std::move(converted)});
  }
  changed_.notify_all();
  return true;
}

bool PlacementQueue::Pop(Entry& entry) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || !entries_.empty(); });
    // Entries left at closing are still handed out; false means closed and drained.
    if (entries_.empty()) return false;
    entry = std::move(entries_.front());
    entries_.erase(entries_.begin());
  }
  changed_.notify_all();
  return true;
}

void PlacementQueue::Close() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace quolvex
