// The temporary files that the process removes when a signal (POSIX) or the
// console (Windows) ends it in the middle of conversions. A fixed table of
// slots that the handler walks without taking a lock: each conversion fills
// and clears its own slot. A slot is registered before its file is made and
// made ready once it is; the handler, on whichever thread it runs, waits
// for a slot being filled, so that no file can appear after it has passed.
#pragma once

#include <cstddef>

namespace quolvex {

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif

// One conversion's temporary file, registered for its lifetime.
class PendingRemoval {
 public:
  PendingRemoval() = default;
  PendingRemoval(const PendingRemoval&) = delete;
  PendingRemoval& operator=(const PendingRemoval&) = delete;
  ~PendingRemoval() { Clear(); }

  // Registers `name` in the folder `folder` (an open folder descriptor on
  // POSIX; unused on Windows, where `name` is the whole path), before the
  // file is made. Both stay valid until Clear. False when every slot is
  // taken. The first registration of the process installs the cleanup
  // (InstallCleanupOnce). On POSIX the calling thread has the cleanup
  // signals blocked (SignalsBlocked) until Ready or Clear.
  bool Register(int folder, const NativeChar* name);
  // The file has been made under the registered name: the handler removes
  // it from now on.
  void Ready();
  // The file is no longer to be removed: it has been renamed or removed.
  void Clear();

 private:
  int slot_ = -1;
};

// Removes every registered file, once a slot being filled is ready (for a
// few seconds at most: a fault on the filling thread itself must not hang).
// Safe in a signal handler: atomic loads and stores, a sleep while it
// waits, and one system call per file. A second caller, on another thread,
// waits for the first to end the process.
// It first erases the progress line that EraseOnEnd last named.
void RemovePendingFiles();

// A progress line of `columns` columns is on standard error (a terminal):
// a signal that ends the process erases it before the process dies, so
// that no line is left without its end. 0: none is shown. Installs the
// cleanup when a line is first shown.
void EraseOnEnd(std::size_t columns);

// Installs what removes the files when the process is ended (the signal
// handlers; the console handler on Windows), the first time it is called:
// only a run that makes a temporary file pays for it. Defined by each
// system's process_setup.cpp.
void InstallCleanupOnce();

}  // namespace quolvex
