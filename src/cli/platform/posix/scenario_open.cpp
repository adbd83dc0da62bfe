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

// The open as root: looked at before it is opened, and once opened without
// waiting (O_NONBLOCK), so that a FIFO put in its place meanwhile is seen
// too. One's own FIFO is then opened again to wait for its writer, as any
// FIFO is read, and must be the same.
int OpenAsRoot(const char* path) {
  struct stat status {};
  if (stat(path, &status) == 0 && Refused(status)) Refuse(status);
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (fstat(fd, &status) != 0) return Fail(fd);
  if (Refused(status)) {
    close(fd);
    Refuse(status);
  }
  if (!S_ISFIFO(status.st_mode)) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(fd);
    return fd;
  }
  const int waited = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  close(fd);
  if (waited < 0) return -1;
  struct stat again {};
  if (fstat(waited, &again) != 0) return Fail(waited);
  if (again.st_dev != status.st_dev || again.st_ino != status.st_ino) {
    close(waited);
    if (Refused(again)) Refuse(again);
    errno = EAGAIN;  // replaced while it was opened
    return -1;
  }
  return waited;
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
