// Outputs waiting to be put in place, handed from the threads that convert
// to the threads that place them. Putting an output in place can wait on
// the file system (a rename over an old output waits for its blocks to be
// freed), and a converting thread should not wait with it. The queue holds
// a few outputs at most, so that the open files stay bounded: a converting
// thread that finds it full waits for room.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "cli/convert/convert_file.h"

namespace quolvex {

class PlacementQueue {
 public:
  struct Entry {
    std::size_t file = 0;
    ConvertedFile converted;
  };

  explicit PlacementQueue(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

  // Hands `converted` on, waiting for room; false once the queue is closed
  // (then the caller places it itself).
  bool Push(std::size_t file, ConvertedFile& converted);
  // The next output to place; false once the queue is closed and empty.
  bool Pop(Entry& entry);
  // No more outputs come: Pop gives what is left, then false.
  void Close();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> entries_;  // the oldest first; a vector costs nothing while empty
  const std::size_t capacity_;
  bool closed_ = false;
};

}  // namespace quolvex
