#include "cli/platform/output_folder.h"

#include "cli/platform/posix/path_walk.h"

namespace quolvex {

// Made one component at a time, never through another user's link
// (path_walk.h).
void MakeOutputFolder(const std::filesystem::path& folder) { MakeFolders(folder.native()); }

}  // namespace quolvex
