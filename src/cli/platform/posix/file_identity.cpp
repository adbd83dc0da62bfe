#include "cli/platform/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "cli/platform/posix/path_walk.h"

namespace quolvex {
namespace {

std::string DeviceAndInode(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace

// An existing file by its device and inode, links followed by the system;
// a name that does not exist yet by the folder that writing would create
// it in (path_walk.h: a dangling link leads to the name it gives) and the
// name.
PathIdentity IdentityOf(const std::string& path) { return RunIdentities().Of(path); }

// The outputs of a run mostly share a folder: the identity of the folder
// walked last is kept, and a name that does not exist in that same folder
// path is then told by one lstat (which sees that it is no link for the
// walk to follow) instead of a walk.
PathIdentity RunIdentities::Of(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return {DeviceAndInode(info), std::string()};
  const std::size_t slash = path.rfind('/');
  const std::string folderPart =
      slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(folderPart.size());
  // Not even a link: a link that leads nowhere yet is followed by the walk.
  const bool absent = lstat(path.c_str(), &info) != 0 && errno == ENOENT;
  const bool plainName = absent && !name.empty() && name != "." && name != "..";
  if (plainName && !walkedKey_.empty() && folderPart == walkedFolder_) {
    return {walkedKey_ + name, walkedKey_ + FoldedCase(name)};
  }
  try {
    const Place place = FindPlace(path);
    if (place.node.valid()) return {DeviceAndInode(place.status), std::string()};
    if (fstat(place.folder.get(), &info) == 0) {
      const std::string folder = DeviceAndInode(info) + "/";
      if (plainName) {
        walkedFolder_ = folderPart;
        walkedKey_ = folder;
      }
      return {folder + place.name, folder + FoldedCase(place.name)};
    }
  } catch (const FileError&) {
    // Writing would refuse it: it can be nobody else's output.
  }
  return {"?" + path, std::string()};
}

Existing CompareExistingFiles(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  const bool aExists = stat(a.c_str(), &first) == 0;
  const bool bExists = stat(b.c_str(), &second) == 0;
  if (aExists && bExists) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino ? Existing::kSame
                                                                          : Existing::kDifferent;
  }
  return aExists || bExists ? Existing::kDifferent : Existing::kNeither;
}

}  // namespace quolvex
