// Hands out the files of a run whose turn it is, the earliest first, so that
// the messages go out as soon as they can and few are held; a file is handed
// out only once every file it waits for (RunOrder) is done.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

#include "cli/batch/run_order.h"

namespace quolvex {

class Schedule {
 public:
  explicit Schedule(const RunOrder& order);

  // The next file to convert, or false when none is left.
  bool Next(std::size_t& file);
  void Done(std::size_t file);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> waiting_;
  std::vector<std::vector<std::size_t>> unblocks_;
  std::set<std::size_t> ready_;
  std::size_t handedOut_ = 0;
};

}  // namespace quolvex
