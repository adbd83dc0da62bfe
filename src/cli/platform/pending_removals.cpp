#include "cli/platform/pending_removals.h"

#include <array>
#include <atomic>
#include <cstddef>

#include "cli/platform/ending_calls.h"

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

// How long the handler waits for the slots being filled, in all.
constexpr int kMostWaitMs = 3000;

std::atomic<bool> gRemoving{false};

// The blanks that erase the progress line, when one is shown: "\r", then
// as many spaces as the line's columns, then "\r" again.
constexpr std::size_t kMostErasedColumns = 1024;
std::atomic<std::size_t> gProgressColumns{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free, "the signal handler uses it");

constexpr std::array<char, kMostErasedColumns> Spaces() {
  std::array<char, kMostErasedColumns> spaces{};
  for (char& space : spaces) space = ' ';
  return spaces;
}
constexpr std::array<char, kMostErasedColumns> kSpaces = Spaces();

void EraseTheProgressLine() {
  std::size_t columns = gProgressColumns.load();
  if (columns == 0) return;
  if (columns > kMostErasedColumns) columns = kMostErasedColumns;
  WriteToStandardErrorForEnd("\r", 1);
  WriteToStandardErrorForEnd(kSpaces.data(), columns);
  WriteToStandardErrorForEnd("\r", 1);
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
      WaitForTheEnd();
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
    WaitForTheEnd();
  }
  slot_ = -1;
}

void EraseOnEnd(std::size_t columns) {
  if (columns != 0) InstallCleanupOnce();
  gProgressColumns.store(columns);
}

void RemovePendingFiles() {
  if (gRemoving.exchange(true)) WaitForTheEnd();  // another thread ends the process
  EraseTheProgressLine();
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
        RemoveFileForEnd(slot.folder, slot.name);
        break;
      }
    }
  }
}

}  // namespace quolvex
