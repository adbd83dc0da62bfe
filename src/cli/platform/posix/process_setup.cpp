#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#if defined(__GLIBC__)  // set by the C library's headers above
#include <malloc.h>
#endif

#include "cli/platform/pending_removals.h"
#include "cli/platform/posix/signals_blocked.h"
#include "cli/platform/posix/system_extensions.h"
#include "cli/platform/process_setup.h"

namespace quolvex {

namespace {

// Every signal whose default action ends the process, but SIGKILL and
// SIGSTOP, which cannot be caught, and SIGPIPE and SIGXFSZ, which are
// ignored so that a write fails instead. The faults (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS) are among them: the handler
// only reads the slot table and unlinks, which a damaged heap cannot
// disturb, and the fault then ends the process as it would have.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGSYS,  SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// What SignalsBlocked blocks, and every handler's mask: each signal but
// those of job control, which stop or continue the process and should not
// wait. The ending signals are among them; the rest are harmless to hold
// for a few calls, and the set takes a few calls to build instead of one
// for every ending signal.
sigset_t BuildBlockedSignals() {
  sigset_t set;
  sigfillset(&set);
  for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) sigdelset(&set, signal);
  return set;
}

const sigset_t& BlockedSignals() {
  static const sigset_t set = BuildBlockedSignals();
  return set;
}

extern "C" void RemovePendingFilesAndEnd(int signal) {
  RemovePendingFiles();
  // SA_RESETHAND has put the default action back; the signal, blocked
  // while the handler runs, is delivered when it returns. A fault happens
  // again when the faulting instruction is run again.
  raise(signal);
}

// A stack for the handler, so that it also runs when the main thread's
// stack has overflowed (SIGSEGV).
void GiveTheHandlerAStack() {
  static char stack[1 << 16];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  sigaltstack(&alternate, nullptr);
}

void InstallCleanup() {
  const SignalsBlocked blocked;
  struct sigaction action {};
  action.sa_handler = RemovePendingFilesAndEnd;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  action.sa_mask = BlockedSignals();  // another ending signal waits until the files are removed
  struct sigaction before {};
  // One call a signal: one that was ignored (run under nohup, say) is set
  // back to ignored, and one that came meanwhile, blocked, is then
  // discarded as it would have been.
  const auto catchSignal = [&action, &before](int signal) {
    if (sigaction(signal, &action, &before) == 0 && before.sa_handler == SIG_IGN) {
      sigaction(signal, &before, nullptr);
    }
  };
  for (const int signal : kEndingSignals) catchSignal(signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN, last = SIGRTMAX; signal <= last; ++signal) catchSignal(signal);
#endif
}

}  // namespace

ProcessSetup PrepareProcess() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  ProcessSetup setup;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (fd == 1) setup.standardOutputClosed = true;
      const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
  setup.capabilities = SystemCapabilities();
  GiveTheHandlerAStack();  // the main thread's; the handlers come with the first temporary file
  return setup;
}

// Once, on whichever thread makes the first temporary file, before its name
// is registered: a run that makes none (a listing, --help, an output that
// is a pipe) sets no handler.
void InstallCleanupOnce() {
  static const bool installed = (InstallCleanup(), true);
  static_cast<void>(installed);
}

OutputCapabilities SystemCapabilities() {
  OutputCapabilities capabilities;
  const mode_t mask = umask(0);
  umask(mask);
  capabilities.creationMask = mask;
  capabilities.unnamedFiles = UnnamedFilesWork();
  return capabilities;
}

// Kept by the allocator once freed, the buffers are not faulted in and
// zeroed by the system afresh for every file; each thread's arena keeps at
// most what one conversion needed.
void KeepFreedBuffers() {
#if defined(__GLIBC__)
  constexpr int kLargestFromTheHeap = 32 << 20;
  constexpr int kKeptOnceFreed = 256 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestFromTheHeap);
  mallopt(M_TRIM_THRESHOLD, kKeptOnceFreed);
#endif
}

SignalsBlocked::SignalsBlocked() { pthread_sigmask(SIG_BLOCK, &BlockedSignals(), &old_); }

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace quolvex
