/*
 * Direct Win32 calls that delete a file, sleep, wait without returning and write to standard
 * error, none of them reporting a failure to its caller.
 */
#include "cli/platform/ending_calls.h"

#include "cli/platform/windows/windows_api.h"

namespace quolvex {

void RemoveFileForEnd(int, const NativeChar* name) { DeleteFileW(name); }

void SleepAMillisecond() { Sleep(1); }

void WaitForTheEnd() {
  for (;;) Sleep(INFINITE);
}

void WriteToStandardErrorForEnd(const char* bytes, std::size_t size) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes, static_cast<DWORD>(size), &written, nullptr);
}

}  // namespace quolvex
