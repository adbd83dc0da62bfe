/*
 * Gives callers one constant table filled with the system's functions.
 */
#include "cli/platform/posix/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>  // renameat

namespace quolvex {

namespace {

// openat is variadic, so its own address does not fit the table's pointer type.
int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  return ::openat(folder, name, flags, mode);
}

constexpr FileCalls kSystemCalls = {
    OpenAt, ::linkat, ::renameat, ::write, ::pwrite, ::close, ::fchown, ::fchmod, ::unlinkat,
};

}  // namespace

const FileCalls& SystemFileCalls() { return kSystemCalls; }

}  // namespace quolvex
