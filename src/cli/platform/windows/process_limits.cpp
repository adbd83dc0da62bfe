#include "cli/platform/process_limits.h"

#include <stdio.h>

#include <cerrno>
#include <initializer_list>

#include "cli/platform/windows/windows_api.h"

namespace quolvex {

// The processors of the process's affinity mask (of its processor group).
std::size_t UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  std::size_t count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    for (; process != 0; process &= process - 1) ++count;
  }
  if (count == 0) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    count = info.dwNumberOfProcessors;
  }
  return count > 0 ? count : 1;
}

// Inputs are read through the C runtime's streams, 512 at first: raised to
// the most it allows. The standard streams take three.
std::size_t FreeDescriptors() {
  for (const int streams : {8192, 2048}) {
    if (_setmaxstdio(streams) == streams) break;
  }
  const int most = _getmaxstdio();
  return most > 3 ? static_cast<std::size_t>(most - 3) : 0;
}

// A 32-bit process has 2 GiB of address space, a thread's stack takes one
// or two megabytes of it, and every conversion its scenario and buffers.
std::size_t MostThreads() { return sizeof(void*) < 8 ? 64 : 0; }

// The error numbers here are the C runtime's or the system's, whichever
// failed: a number that means something else in the other set only costs a
// conversion tried again.
bool OutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE || error == static_cast<int>(ERROR_TOO_MANY_OPEN_FILES);
}

}  // namespace quolvex
