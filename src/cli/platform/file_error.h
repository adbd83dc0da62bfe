// The one way every file failure is told: what was being done, to which
// path, and why. The platform throws it; the command layer alone turns it
// into text (the program name, the path, "cannot create", the reason).
#pragma once

#include <string>

namespace quolvex {

enum class FileAction { kRead, kCreate, kWrite, kRename };

struct FileError {
  FileAction action = FileAction::kRead;
  // The path as the messages name it; filled in by whoever knows the
  // user's spelling, empty until then.
  std::string path;
  // The system's error number (errno, or its equivalent on Windows); 0
  // when the reason is the program's own, such as "is a folder".
  int error = 0;
  // The system's words for `error`, or the program's own reason.
  std::string reason;
};

// A failure with the system's words for `error`.
FileError SystemFileError(FileAction action, int error);
// A failure with the program's own reason.
FileError OwnFileError(FileAction action, std::string reason);
// The system's words for an errno value ("No such file or directory").
std::string SystemReason(int error);

}  // namespace quolvex
