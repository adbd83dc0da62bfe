#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "cli/run_signals.h"

namespace quolvex {

// The signals are blocked in every thread of the run and taken by one
// thread of its own, so that no handler runs in the middle of a
// conversion: that thread sets the flag that the conversions look at. At
// the end of the run the thread is woken by one of them sent to it alone.
struct RunSignals::Watcher {
  std::atomic<bool>& stop;
  Console& console;
  sigset_t watched;
  sigset_t before;
  int wake = 0;  // a watched signal, 0 when none is (all are ignored)
  std::atomic<bool> done{false};
  int caught = 0;
  std::thread thread;

  Watcher(std::atomic<bool>& stopFlag, Console& runConsole) : stop(stopFlag), console(runConsole) {
    sigemptyset(&watched);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction action {};
      sigaction(signal, nullptr, &action);
      if (action.sa_handler == SIG_IGN) continue;  // run under nohup, say: stays ignored
      sigaddset(&watched, signal);
      wake = signal;
    }
    pthread_sigmask(SIG_BLOCK, &watched, &before);
    if (wake != 0) thread = std::thread([this] { Watch(); });
  }

  void Watch() {
    for (;;) {
      siginfo_t info{};
      const int signal = sigwaitinfo(&watched, &info);
      if (signal <= 0) continue;  // interrupted
      if (done.load() && info.si_code == SI_TKILL && info.si_pid == getpid()) return;
      caught = signal;
      console.Silence();
      stop.store(true);
      return;
    }
  }

  void Finish() {
    if (!thread.joinable()) return;
    done.store(true);
    pthread_kill(thread.native_handle(), wake);
    thread.join();
  }
};

RunSignals::RunSignals(std::atomic<bool>& stop, Console& console)
    : watcher_(std::make_unique<Watcher>(stop, console)) {}

RunSignals::~RunSignals() {
  watcher_->Finish();
  pthread_sigmask(SIG_SETMASK, &watcher_->before, nullptr);
}

void RunSignals::EndIfStopped() {
  watcher_->Finish();
  if (watcher_->caught == 0) return;
  std::signal(watcher_->caught, SIG_DFL);
  pthread_sigmask(SIG_SETMASK, &watcher_->before, nullptr);
  raise(watcher_->caught);
}

}  // namespace quolvex
