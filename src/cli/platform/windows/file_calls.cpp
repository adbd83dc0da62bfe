// clang-format off
#include "cli/platform/windows/file_calls.h"
#include <io.h>
// clang-format on

namespace quolvex {

namespace {

// Gives _write the plain signature of the table's pointer.
int Write(int fd, const void* bytes, unsigned size) { return _write(fd, bytes, size); }
int Close(int fd) { return _close(fd); }

// Filled by position: the order must stay that of the members of FileCalls.
constexpr FileCalls kSystemCalls = {::CreateFileW, ::MoveFileExW, Write, Close, ::DeleteFileW};

}  // namespace

const FileCalls& SystemFileCalls() { return kSystemCalls; }

}  // namespace quolvex
