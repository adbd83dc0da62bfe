/*
 * Thin wrappers over system calls that allocate nothing, throw nothing and report no failure.
 */
#include "cli/platform/ending_calls.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace quolvex {

void RemoveFileForEnd(int folder, const NativeChar* name) { unlinkat(folder, name, 0); }

void SleepAMillisecond() {
  const timespec millisecond{0, 1000000};
  nanosleep(&millisecond, nullptr);
}

void WaitForTheEnd() {
  // pause returns after a handled signal, so it is called again.
  for (;;) pause();
}

void WriteToStandardErrorForEnd(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDERR_FILENO, bytes, size);
    // A failed write, even an interrupted one, drops the rest.
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace quolvex
