#include "cli/output_file.h"
#include "cli/output_folder.h"
#include "cli/path_walk_posix.h"

namespace quolvex {

// Made one component at a time, never through another user's link
// (path_walk_posix.h).
bool MakeOutputFolder(const std::filesystem::path& folder, std::string& reason) {
  try {
    MakeFolders(folder.native());
  } catch (const OutputFileError& error) {
    reason = error.reason;
    return false;
  }
  return true;
}

}  // namespace quolvex
