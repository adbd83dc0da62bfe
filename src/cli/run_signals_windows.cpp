#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "cli/run_signals.h"

namespace quolvex {

// Ctrl-C, Ctrl-Break and closing the console call the handler on a thread
// of their own; it stops the run and waits, a few seconds at most, for the
// conversions to be abandoned before the default handler ends the process.
struct RunSignals::Watcher {
  std::atomic<bool>& stop;
  Console& console;
  std::atomic<bool> finished{false};
};

namespace {

std::atomic<RunSignals::Watcher*> gWatcher{nullptr};

BOOL WINAPI StopRun(DWORD) {
  RunSignals::Watcher* watcher = gWatcher.load();
  if (watcher == nullptr) return FALSE;
  watcher->console.Silence();
  watcher->stop.store(true);
  for (int waited = 0; waited < 500 && !watcher->finished.load(); ++waited) Sleep(10);
  return FALSE;  // on to the default handler, which ends the process
}

}  // namespace

RunSignals::RunSignals(std::atomic<bool>& stop, Console& console)
    : watcher_(new Watcher{stop, console}) {
  gWatcher.store(watcher_.get());
  SetConsoleCtrlHandler(StopRun, TRUE);
}

RunSignals::~RunSignals() {
  watcher_->finished.store(true);
  SetConsoleCtrlHandler(StopRun, FALSE);
  gWatcher.store(nullptr);
}

void RunSignals::ThreadStarts() {}
void RunSignals::ThreadEnds() {}

void RunSignals::EndIfStopped() {
  watcher_->finished.store(true);
  if (watcher_->stop.load()) Sleep(INFINITE);  // the handler is ending the process
}

}  // namespace quolvex
