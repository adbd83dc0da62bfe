#include <sys/stat.h>

#include "cli/platform/file_identity.h"

namespace quolvex {
namespace {

std::string DeviceAndInode(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace

// An existing file by its device and inode, links followed; a name that
// does not exist by its folder's and the name.
std::string FileIdentity(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) == 0) return DeviceAndInode(info);
  const std::size_t separator = name.find_last_of('/');
  const std::string folder = separator == std::string::npos ? "." : name.substr(0, separator + 1);
  const std::string file = separator == std::string::npos ? name : name.substr(separator + 1);
  if (stat(folder.c_str(), &info) == 0) return DeviceAndInode(info) + "/" + file;
  return "?" + name;  // neither exists: nothing can be written there
}

}  // namespace quolvex
