#include "cli/platform/file_identity.h"

#include <sys/stat.h>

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
PathIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return {DeviceAndInode(info), std::string()};
  try {
    const Place place = FindPlace(path);
    if (place.node.valid()) return {DeviceAndInode(place.status), std::string()};
    if (fstat(place.folder.get(), &info) == 0) {
      const std::string folder = DeviceAndInode(info) + "/";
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
