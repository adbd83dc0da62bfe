#include "cli/platform/output_file.h"
#include "cli/platform/output_folder.h"
#include "cli/platform/posix/path_walk.h"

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
