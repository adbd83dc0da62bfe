#include "cli/platform/posix/system_extensions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quolvex {

int OpenFolderAt(int folder, const char* name) {
  return openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int LookUpNode(int folder, const char* name, NodeStatus& found) {
  found.fd = openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (found.fd < 0) return errno;
  if (fstat(found.fd, &found.status) == 0) return 0;
  const int error = errno;
  close(found.fd);
  found.fd = -1;
  return error;
}

long ReadLinkAt(const NodeStatus& link, int, const char*, char* into, std::size_t size) {
  return readlinkat(link.fd, "", into, size);  // the node found, whatever has the name now
}

bool IsImmutableOrAppendOnly(int fd) {
  constexpr unsigned kFixed = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  struct statx status {};
  return fd >= 0 && statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &status) == 0 &&
         (status.stx_attributes & kFixed) != 0;
}

// Asked of the file system directly: fpathconf would link in the C
// library's number parsing, which makes every run start slower.
std::size_t LongestName(int folder) {
  struct statfs system {};
  return fstatfs(folder, &system) == 0 && system.f_namelen > 0
             ? static_cast<std::size_t>(system.f_namelen)
             : 255;
}

// An unnamed file is named by linking /proc/self/fd/N: it works where
// /proc is mounted and shows the process's own descriptors, among them
// standard input, which is open by now.
bool UnnamedFilesWork() {
  struct stat input {};
  return stat("/proc/self/fd/0", &input) == 0;
}

int OpenUnnamed(const FileCalls& calls, int folder) {
  return calls.openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

// Linking the descriptor itself needs a privilege that root usually has,
// and spares the lookup in /proc that anyone else's link goes through.
bool LinkUnnamed(const FileCalls& calls, int fd, int folder, const char* name) {
  if (geteuid() == 0) {
    if (calls.linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
  }
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return calls.linkat(AT_FDCWD, proc.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace quolvex
