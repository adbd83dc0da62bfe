// Ctrl-C, SIGTERM and SIGHUP while conversions run on several threads: the
// run stops printing, every conversion is abandoned at its next read or
// write (its temporary file removed, its destination as it was), and once
// they all have, the process ends by the signal as a single run does.
#pragma once

#include <atomic>
#include <memory>

#include "cli/console.h"

namespace quolvex {

class RunSignals {
 public:
  // Made before the threads that convert, which inherit what it sets up.
  RunSignals(std::atomic<bool>& stop, Console& console);
  ~RunSignals();
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;

  // Called by each thread that converts, first and last: a thread that
  // waits on a print when the run stops is woken from it.
  void ThreadStarts();
  void ThreadEnds();

  // Called once no conversion runs any more: ends the process by the
  // signal that stopped the run, if one did.
  void EndIfStopped();

  struct Watcher;

 private:
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace quolvex
