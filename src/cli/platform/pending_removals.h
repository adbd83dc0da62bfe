// The temporary files that the process removes when a signal (POSIX) or the
// console (Windows) ends it in the middle of conversions. A fixed table of
// slots that the handler walks without taking a lock: each conversion fills
// and clears its own slot.
#pragma once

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
  // POSIX; unused on Windows, where `name` is the whole path). Both stay
  // valid until Clear. False when every slot is taken. On POSIX the
  // calling thread has the cleanup signals blocked (SignalsBlocked).
  bool Register(int folder, const NativeChar* name);
  // The file is no longer to be removed: it has been renamed or removed.
  void Clear();

 private:
  int slot_ = -1;
};

// Removes every registered file. Safe in a signal handler: atomic loads and
// stores and one system call per file.
void RemovePendingFiles();

}  // namespace quolvex
