#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/run_signals.h"

namespace quolvex {
namespace {

// Sent to the converting threads once the run stops: it interrupts a
// write that waits on a full pipe, so that the thread goes on to abandon
// its conversion.
constexpr int kInterrupt = SIGURG;

extern "C" void Interrupted(int) {}

}  // namespace

// The signals are blocked in every thread of the run and taken by one
// thread of its own, so that no handler runs in the middle of a
// conversion: that thread sets the flag that the conversions look at. At
// the end of the run the thread is woken by one of them sent to it alone.
struct RunSignals::Watcher {
  std::atomic<bool>& stop;
  Console& console;
  sigset_t watched;
  sigset_t before;
  struct sigaction interruptBefore {};
  int wake = 0;  // a watched signal, 0 when none is (all are ignored)
  std::atomic<bool> done{false};
  int caught = 0;
  std::thread thread;
  std::mutex threadsMutex;
  std::vector<pthread_t> converting;

  Watcher(std::atomic<bool>& stopFlag, Console& runConsole) : stop(stopFlag), console(runConsole) {
    sigemptyset(&watched);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction action {};
      sigaction(signal, nullptr, &action);
      if (action.sa_handler == SIG_IGN) continue;  // run under nohup, say: stays ignored
      sigaddset(&watched, signal);
      wake = signal;
    }
    struct sigaction interrupt {};
    interrupt.sa_handler = Interrupted;  // without SA_RESTART: the write fails with EINTR
    sigemptyset(&interrupt.sa_mask);
    sigaction(kInterrupt, &interrupt, &interruptBefore);
    pthread_sigmask(SIG_BLOCK, &watched, &before);
    if (wake != 0) thread = std::thread([this] { Watch(); });
  }

  void Watch() {
    for (;;) {
      siginfo_t info{};
      const int signal = sigwaitinfo(&watched, &info);
      if (signal <= 0) continue;  // interrupted
      const bool woken =
          info.si_pid == getpid() && (info.si_code == SI_TKILL || info.si_code == SI_USER);
      if (done.load() && woken) return;
      caught = signal;
      console.Silence();
      stop.store(true);
      WakeConverting();
      return;
    }
  }

  // Interrupts the converting threads until they have all ended, a few
  // seconds at most; past that the process ends by the signal at once.
  void WakeConverting() {
    constexpr int kTries = 500;
    for (int k = 0; k < kTries; ++k) {
      {
        const std::lock_guard<std::mutex> lock(threadsMutex);
        if (converting.empty()) return;
        for (const pthread_t t : converting) pthread_kill(t, kInterrupt);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::signal(caught, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
    raise(caught);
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
  sigaction(kInterrupt, &watcher_->interruptBefore, nullptr);
  pthread_sigmask(SIG_SETMASK, &watcher_->before, nullptr);
}

void RunSignals::ThreadStarts() {
  const std::lock_guard<std::mutex> lock(watcher_->threadsMutex);
  watcher_->converting.push_back(pthread_self());
}

void RunSignals::ThreadEnds() {
  const std::lock_guard<std::mutex> lock(watcher_->threadsMutex);
  std::vector<pthread_t>& converting = watcher_->converting;
  for (std::size_t k = 0; k < converting.size(); ++k) {
    if (pthread_equal(converting[k], pthread_self()) != 0) {
      converting.erase(converting.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
  }
}

void RunSignals::EndIfStopped() {
  watcher_->Finish();
  if (watcher_->caught == 0) return;
  std::signal(watcher_->caught, SIG_DFL);
  pthread_sigmask(SIG_SETMASK, &watcher_->before, nullptr);
  raise(watcher_->caught);
}

}  // namespace quolvex
