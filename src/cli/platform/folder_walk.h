// The files below a folder that a run walks (-r): regular files whose
// names match, found without ever following a link to a folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/platform/file_error.h"

namespace quolvex {

// A file found below the folder walked, or a folder below it that could
// not be read.
struct FoundFile {
  // The path below the folder walked, its components joined by the
  // system's separator.
  std::string relative;
  // For a folder that could not be read: why (kRead, its path not set).
  std::optional<FileError> error;
};

// Whether `path` names a folder (a link to one included).
bool IsFolder(const std::string& path);

// Every regular file below `folder`, in the folders below it too, whose
// name matches one of `patterns` ignoring case (MatchesIgnoringCase), a
// link to a regular file included; with the folders below that could not
// be read. Names that begin with '.' (the program's temporary files among
// them) are passed over, and so is every link to a folder. In byte order
// of the paths below `folder`, components joined by '/' for the order.
// Throws FileError (kRead, its path not set) when `folder` itself cannot
// be read.
std::vector<FoundFile> WalkFolder(const std::string& folder,
                                  const std::vector<std::string>& patterns);

}  // namespace quolvex
