// Which file a path leads to, answered once for the whole shell: the run
// order, the check that an input is not its own output, and a destination
// found through links all ask here, so that two spellings of one file
// (links, "./x", "X" where names ignore case) are told to be one.
#pragma once

#include <string>

namespace quolvex {

// The same text for every path that leads to one existing file (by its
// device and inode), or, when nothing exists there yet, to one name in one
// folder (the folder's identity and the name, links followed as writing
// would follow them). Paths are UTF-8, as the messages name them.
std::string FileIdentity(const std::string& path);

// Whether two paths are, or once written will be, one file.
bool SameFile(const std::string& a, const std::string& b);

// Whether two paths lead to one existing file: kSame, kDifferent (one or
// both exist, and they are not one file), or kNeither exists. The cheap
// first step of SameFile: two status calls, no path walk.
enum class Existing { kSame, kDifferent, kNeither };
Existing CompareExistingFiles(const std::string& a, const std::string& b);

}  // namespace quolvex
