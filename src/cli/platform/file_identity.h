// Which file a path leads to, answered once for the whole shell: the run
// order, the check that an input is not its own output, and a destination
// found through links all ask here, so that two spellings of one file
// (links, "./x", "X" where names ignore case) are told to be one.
#pragma once

#include <string>
#include <string_view>

namespace quolvex {

// The same text for every path that leads to one existing file (by its
// device and inode), or, when nothing exists there yet, to one name in one
// folder (the folder's identity and the name, links followed as writing
// would follow them). Paths are UTF-8, as the messages name them.
std::string FileIdentity(const std::string& path);

// Where a path leads, for the order of a run: whether a folder folds the
// case of names (vfat, NTFS, a casefolded ext4) cannot be known before one
// of two names is written, so a name that does not exist yet is also known
// by its folder and the name with its letters folded to one case.
struct PathIdentity {
  std::string file;    // FileIdentity
  std::string folded;  // empty when the path leads to an existing file
};
PathIdentity IdentityOf(const std::string& path);

// IdentityOf for the paths of one run, asked one after another while
// nothing is written: what it learns of a folder serves the next path in
// it (on POSIX a name that does not exist yet, in the folder asked last,
// costs one status call instead of a walk).
class RunIdentities {
 public:
  PathIdentity Of(const std::string& path);

 private:
  std::string walkedFolder_;  // the part of the path walked last, up to its last '/'
  std::string walkedKey_;     // that folder's identity and "/"
};

// Whether two paths are, or once written will be, one file.
bool SameFile(const std::string& a, const std::string& b);

// Whether two paths lead to one existing file: kSame, kDifferent (one or
// both exist, and they are not one file), or kNeither exists. The cheap
// first step of SameFile: two status calls, no path walk.
enum class Existing { kSame, kDifferent, kNeither };
Existing CompareExistingFiles(const std::string& a, const std::string& b);

// `utf8` with its letters in one case, as folders that fold case compare
// names: ASCII, Latin-1, Greek, Cyrillic and the full-width Latin letters.
std::string FoldedCase(std::string_view utf8);

}  // namespace quolvex
