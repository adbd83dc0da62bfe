#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/platform/posix/system_extensions.h"

namespace quolvex {

namespace {

#ifdef O_SEARCH
constexpr int kFolderAccess = O_SEARCH;
#else
constexpr int kFolderAccess = O_RDONLY;
#endif

}  // namespace

int OpenFolderAt(int folder, const char* name) {
  return openat(folder, name, kFolderAccess | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int LookUpNode(int folder, const char* name, NodeStatus& found) {
  found.fd = -1;
  return fstatat(folder, name, &found.status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Without a descriptor of the link itself, the name is read and looked up
// again: a link that another has put in its place since is not followed.
long ReadLinkAt(const NodeStatus& link, int folder, const char* name, char* into,
                std::size_t size) {
  const ssize_t length = readlinkat(folder, name, into, size);
  if (length < 0) return -1;
  struct stat again {};
  if (fstatat(folder, name, &again, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (again.st_dev != link.status.st_dev || again.st_ino != link.status.st_ino) {
    errno = EAGAIN;
    return -1;
  }
  return static_cast<long>(length);
}

bool IsImmutableOrAppendOnly(int) { return false; }

std::size_t LongestName(int folder) {
  const long longest = fpathconf(folder, _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

bool UnnamedFilesWork() { return false; }

int OpenUnnamed(const FileCalls&, int) {
  errno = EOPNOTSUPP;
  return -1;
}

bool LinkUnnamed(const FileCalls&, int, int, const char*) {
  errno = EOPNOTSUPP;
  return false;
}

}  // namespace quolvex
