#include "cli/platform/pending_removals.h"

#include <atomic>
#include <cstddef>

#ifdef _WIN32
#include "cli/platform/windows/windows_api.h"
#else
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

namespace quolvex {

namespace {

// As many as the conversions that may run at once.
constexpr std::size_t kSlots = 1024;

// A slot's life: free, taken by its conversion while it fills it in and
// makes the file, ready (the handler may remove the file), and removing
// (the handler has claimed it: the process is ending).
enum State : int { kFree, kFilling, kReady, kRemoving };

struct Slot {
  std::atomic<int> state{kFree};
  int folder = 0;  // zero-initialised: the table costs no page of the program file
  const NativeChar* name = nullptr;
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler uses it");

Slot gSlots[kSlots];

void Remove(const Slot& slot) {
#ifdef _WIN32
  DeleteFileW(slot.name);
#else
  unlinkat(slot.folder, slot.name, 0);
#endif
}

// How long the handler waits for the slots being filled, in all.
constexpr int kMostWaitMs = 3000;

void SleepAMillisecond() {
#ifdef _WIN32
  Sleep(1);
#else
  const timespec millisecond{0, 1000000};
  nanosleep(&millisecond, nullptr);
#endif
}

std::atomic<bool> gRemoving{false};

// A handler has claimed the slot and ends the process: it is waited for.
[[noreturn]] void AwaitTheEnd() {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    pause();
#endif
  }
}

}  // namespace

bool PendingRemoval::Register(int folder, const NativeChar* name) {
  Clear();
  InstallCleanupOnce();
  for (std::size_t k = 0; k < kSlots; ++k) {
    int expected = kFree;
    if (!gSlots[k].state.compare_exchange_strong(expected, kFilling)) continue;
    gSlots[k].folder = folder;
    gSlots[k].name = name;
    slot_ = static_cast<int>(k);  // filling until Ready
    // A handler that has begun may have passed this slot already: no file
    // is made, the process is ending. (Both sides store, then load.)
    if (gRemoving.load()) {
      gSlots[k].state.store(kFree);
      AwaitTheEnd();
    }
    return true;
  }
  return false;
}

void PendingRemoval::Ready() {  // NOLINT(readability-make-member-function-const): the slot's state
  if (slot_ >= 0) gSlots[slot_].state.store(kReady);
}

void PendingRemoval::Clear() {
  if (slot_ < 0) return;
  int expected = gSlots[slot_].state.load();
  if (expected == kRemoving || !gSlots[slot_].state.compare_exchange_strong(expected, kFree)) {
    AwaitTheEnd();
  }
  slot_ = -1;
}

void RemovePendingFiles() {
  if (gRemoving.exchange(true)) AwaitTheEnd();  // another thread ends the process
  int waited = 0;
  for (Slot& slot : gSlots) {
    int expected = slot.state.load();
    for (;;) {
      if (expected == kFilling && waited < kMostWaitMs) {
        SleepAMillisecond();  // its thread makes the file, or gives up
        ++waited;
        expected = slot.state.load();
        continue;
      }
      if (expected != kReady) break;
      if (slot.state.compare_exchange_strong(expected, kRemoving)) {
        Remove(slot);
        break;
      }
    }
  }
}

}  // namespace quolvex
