/*
 * Lists the regular files below a folder whose names match a pattern, sorted by relative path.
 * WalkFolder opens the top folder and hands it to Walk, whose Folder and Entry call each other
 * once per level and append to one shared vector. A top folder that cannot be opened throws; a
 * failure further down becomes an entry with its error, and the walk goes on.
 */
#include "cli/platform/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/platform/posix/path_walk.h"
#include "cli/platform/wildcards.h"

namespace quolvex {
namespace {

bool Matches(const std::vector<std::string>& patterns, const std::string& name) {
  return std::any_of(patterns.begin(), patterns.end(), [&name](const std::string& pattern) {
    return MatchesIgnoringCase(pattern, name);
  });
}

// The folder's entries, each looked up relative to the folder's descriptor
// so that a folder renamed or swapped for a link during the walk is never
// left through: a folder below is opened with O_NOFOLLOW.
class Walk {
 public:
  Walk(const std::vector<std::string>& patterns, std::vector<FoundFile>& found)
      : patterns_(patterns), found_(found) {}

  void Folder(Descriptor folder, const std::string& relative) {
    DIR* const dir = fdopendir(folder.get());
    if (dir == nullptr) {
      Failed(relative, errno);
      return;
    }
    folder.Release();  // the stream owns it now
    for (;;) {
      // readdir returns null both at the end and on failure; only errno, cleared before the call,
      // tells them apart.
      errno = 0;
      const dirent* const entry = readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) Failed(relative, errno);
        break;
      }
      const std::string name = entry->d_name;
      // Skips "." and "..", which would recurse without end, and with them hidden files and
      // folders.
      if (name[0] == '.') continue;
      std::string below = relative;
      if (!below.empty()) below += '/';
      below += name;
      // The stream stays open while Entry recurses, so each level of depth holds a descriptor.
      Entry(dirfd(dir), below, name);
    }
    closedir(dir);
  }

 private:
  void Entry(int folder, const std::string& relative, const std::string& name) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;  // gone
    if (S_ISDIR(status.st_mode)) {
      Descriptor below(
          openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (below.valid()) {
        Folder(std::move(below), relative);
      } else {
        Failed(relative, errno);
      }
      return;
    }
    // A link is taken when it leads to a regular file.
    if (S_ISLNK(status.st_mode) && fstatat(folder, name.c_str(), &status, 0) != 0) return;
    // For a link, status now describes its target, so a link to a folder is neither listed nor
    // entered.
    if (S_ISREG(status.st_mode) && Matches(patterns_, name)) {
      found_.push_back(FoundFile{relative, std::nullopt});
    }
  }

  void Failed(const std::string& relative, int error) {
    found_.push_back(FoundFile{relative, SystemFileError(FileAction::kRead, error)});
  }

  const std::vector<std::string>& patterns_;
  std::vector<FoundFile>& found_;
};

}  // namespace

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::vector<FoundFile> WalkFolder(const std::string& folder,
                                  const std::vector<std::string>& patterns) {
  Descriptor top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top.valid()) throw SystemFileError(FileAction::kRead, errno);
  std::vector<FoundFile> found;
  Walk(patterns, found).Folder(std::move(top), std::string());
  // readdir gives no fixed order. The comparison is by bytes: "a.x" comes before "a/b", since '.'
  // is less than '/'.
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.relative < b.relative; });
  return found;
}

}  // namespace quolvex
