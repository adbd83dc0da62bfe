/*
 * Moves files between what is ready, running or to be tried again, all under one mutex. Next
 * blocks while nothing may start, and Done, Again and Stop wake the waiting threads to look anew.
 * A file that Next gave must come back through Done, or through an Again that returns true;
 * otherwise other threads can wait until Stop.
 */
#include "cli/batch/schedule.h"

#include <algorithm>

namespace quolvex {

Schedule::Schedule(const RunOrder& order)
    : waiting_(order.waitsFor.size()),
      unblocks_(order.waitsFor.size()),
      accompanied_(order.waitsFor.size()) {
  for (std::size_t k = 0; k < order.waitsFor.size(); ++k) {
    std::vector<std::size_t> waits = order.waitsFor[k];
    std::sort(waits.begin(), waits.end());
    waits.erase(std::unique(waits.begin(), waits.end()), waits.end());
    waiting_[k] = waits.size();
    for (const std::size_t earlier : waits) unblocks_[earlier].push_back(k);
    if (waits.empty()) ready_.insert(k);
  }
}

// Called with the lock held. The mark is set on both sides, and anew at each handing out: a file
// tried again alone starts with false, so that its next failure is final.
void Schedule::HandOut(std::size_t file, bool alone, std::size_t& handed) {
  accompanied_[file] = !running_.empty();
  for (const std::size_t other : running_) accompanied_[other] = true;
  running_.insert(file);
  aloneRunning_ = alone;
  handed = file;
}

bool Schedule::Next(std::size_t& file) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopped_ || done_ == waiting_.size()) return false;
    // A file that waits to run alone lets nothing else start meanwhile.
    if (!aloneRunning_ && !alone_.empty()) {
      if (running_.empty()) {
        HandOut(alone_.front(), true, file);
        alone_.erase(alone_.begin());
        return true;
      }
    } else if (!aloneRunning_ && !ready_.empty()) {
      HandOut(*ready_.begin(), false, file);
      ready_.erase(ready_.begin());
      return true;
    } else if (running_.empty() && !afterAnEnd_.empty()) {
      // No conversion is left whose end would free descriptors.
      HandOut(afterAnEnd_.front(), true, file);
      afterAnEnd_.erase(afterAnEnd_.begin());
      return true;
    }
    changed_.wait(lock);
  }
}

void Schedule::Done(std::size_t file) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(file);
    aloneRunning_ = false;  // a file that ran alone was the only one
    ++done_;
    for (const std::size_t later : unblocks_[file]) {
      if (--waiting_[later] == 0) ready_.insert(later);
    }
    // Every file that ran out of descriptors before this end may try again.
    ready_.insert(afterAnEnd_.begin(), afterAnEnd_.end());
    afterAnEnd_.clear();
  }
  changed_.notify_all();
}

bool Schedule::Again(std::size_t file, Want want) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The mark outlasts the neighbour: if file 3 ran beside file 1 and fails after file 1 ended,
    // it is still tried again. On false the file stays in running_ until Done takes it out.
    if (!accompanied_[file]) return false;
    running_.erase(file);
    if (want == Want::kMemory) {
      alone_.push_back(file);
    } else {
      afterAnEnd_.push_back(file);
    }
  }
  // The file has left running_, which may be all that one in alone_ was waiting for.
  changed_.notify_all();
  return true;
}

void Schedule::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace quolvex
