// The few system calls that a handler makes while the process is being
// ended by a signal (POSIX) or the console (Windows): each safe in a
// signal handler. Defined by each system's ending_calls.cpp.
#pragma once

#include <cstddef>

#include "cli/platform/pending_removals.h"

namespace quolvex {

// Removes `name` in `folder` (an open folder descriptor on POSIX; unused on
// Windows, where `name` is the whole path).
void RemoveFileForEnd(int folder, const NativeChar* name);
void SleepAMillisecond();
// Waits for the process to end: another thread ends it.
[[noreturn]] void WaitForTheEnd();
// Writes `size` bytes to standard error, as far as it takes them.
void WriteToStandardErrorForEnd(const char* bytes, std::size_t size);

}  // namespace quolvex
