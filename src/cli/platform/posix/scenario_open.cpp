#include "cli/platform/scenario_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/platform/file_error.h"

namespace quolvex {

namespace {

// As root, a FIFO or a device that another user owns is not opened: its
// owner decides when, or whether, it gives a byte, and a batch would wait
// on it for ever. Root's own, and anyone's as that user, are read.
bool Refused(const struct stat& status) {
  return geteuid() == 0 && status.st_uid != 0 &&
         (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode));
}

[[noreturn]] void Refuse(const struct stat& status) {
  FileError refused = SystemFileError(FileAction::kRead, EACCES);
  refused.reason += S_ISFIFO(status.st_mode) ? " (a FIFO owned by another user)"
                                             : " (a device owned by another user)";
  throw refused;
}

int Fail(int fd) {
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// Opens one's own FIFO as any FIFO is read, waiting for its writer: -1
// with EAGAIN when the node opened is not the one `found` describes.
int OpenFifo(const char* path, const struct stat& found) {
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened {};
  if (fstat(fd, &opened) != 0) return Fail(fd);
  if (opened.st_dev == found.st_dev && opened.st_ino == found.st_ino) return fd;
  close(fd);
  if (Refused(opened)) Refuse(opened);
  errno = EAGAIN;  // replaced while it was opened
  return -1;
}

// The open as root: the input is looked at first. Root's own FIFO is then
// opened as any FIFO is (a reader that came and went would lose its
// writer's bytes); anything else is opened without waiting (O_NONBLOCK) and
// looked at again, so that a FIFO put in its place meanwhile is seen too.
int OpenAsRoot(const char* path) {
  struct stat status {};
  const bool found = stat(path, &status) == 0;
  if (found && Refused(status)) Refuse(status);
  if (found && S_ISFIFO(status.st_mode)) return OpenFifo(path, status);
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (fstat(fd, &status) != 0) return Fail(fd);
  if (Refused(status)) {
    close(fd);
    Refuse(status);
  }
  if (S_ISFIFO(status.st_mode)) {  // root's own, put there since it was looked at
    close(fd);
    return OpenFifo(path, status);
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(fd);
  return fd;
}

}  // namespace

std::FILE* OpenScenarioStream(const std::filesystem::path& path) {
  const int fd = geteuid() == 0 ? OpenAsRoot(path.c_str())
                                : open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) Fail(fd);
  return file;
}

}  // namespace quolvex
