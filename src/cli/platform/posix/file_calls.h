// The system calls of an output file whose failure matters, as one table:
// the output file makes them through the table its capabilities name, the
// system's own unless a test gives one whose calls fail.
#pragma once

#include <sys/types.h>

namespace quolvex {

struct FileCalls {
  int (*openat)(int folder, const char* name, int flags, mode_t mode);
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  ssize_t (*write)(int fd, const void* bytes, size_t size);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t size, off_t offset);
  int (*close)(int fd);
  int (*fchown)(int fd, uid_t user, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  int (*unlinkat)(int folder, const char* name, int flags);
};

// The system's own calls; constant, shared by every thread.
const FileCalls& SystemFileCalls();

}  // namespace quolvex
