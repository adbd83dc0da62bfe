// Hands out the files of a run whose turn it is, the earliest first, so that
// the messages go out as soon as they can and few are held; a file is handed
// out only once every file it waits for (RunOrder) is done.
//
// A file whose conversion failed for want of what the others held at the
// time (memory, file descriptors) is handed out again: one that ran out of
// memory when nothing else runs, one that ran out of descriptors once
// another conversion has ended. A failure of a file that ran alone is its
// own, as it would be in its single run.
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

  // The next file to convert, or false when every file is done.
  bool Next(std::size_t& file);
  // The file's result is final.
  void Done(std::size_t file);

  enum class Want {
    kMemory,       // tried again alone
    kDescriptors,  // tried again once another conversion has ended
  };
  // The file failed for want of `want`: true when it is to be tried again
  // (something else ran beside it), false when the failure is final (then
  // Done follows).
  bool Again(std::size_t file, Want want);

  // Hands out nothing more: the run ends with what is done.
  void Stop();

 private:
  void HandOut(std::size_t file, bool alone, std::size_t& handed);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> waiting_;
  std::vector<std::vector<std::size_t>> unblocks_;
  std::set<std::size_t> ready_;
  std::size_t done_ = 0;
  bool stopped_ = false;
  // The files being converted, and whether another ran beside each since it
  // was handed out.
  std::set<std::size_t> running_;
  std::vector<bool> accompanied_;
  bool aloneRunning_ = false;
  // Files to try again alone, the earliest failed first, and those to try
  // again after the end of a conversion. (Vectors: they are rarely filled,
  // and an empty one costs no allocation.)
  std::vector<std::size_t> alone_;
  std::vector<std::size_t> afterAnEnd_;
};

}  // namespace quolvex
