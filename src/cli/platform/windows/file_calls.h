// The system calls of an output file whose failure matters, as one table:
// the output file makes them through the table its capabilities name, the
// system's own unless a test gives one whose calls fail.
#pragma once

#include "cli/platform/windows/windows_api.h"

namespace quolvex {

struct FileCalls {
  decltype(&::CreateFileW) createFile;
  decltype(&::MoveFileExW) moveFileEx;
  int (*write)(int fd, const void* bytes, unsigned size);
  int (*close)(int fd);
  decltype(&::DeleteFileW) deleteFile;
};

// The system's own calls; constant, shared by every thread.
const FileCalls& SystemFileCalls();

}  // namespace quolvex
