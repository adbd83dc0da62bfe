#include "cli/platform/standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "cli/platform/file_error.h"

namespace quolvex {

void WriteStandardOutput(std::string_view bytes) {
  errno = 0;
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  if (written == bytes.size() && std::fflush(stdout) == 0) return;
  const int error = errno != 0 ? errno : EIO;
#ifdef SIGPIPE
  // The process ignores SIGPIPE so that a conversion's write fails instead;
  // a reader that has gone ends this one as it ends any filter.
  if (error == EPIPE) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
#endif
  FileError failed = SystemFileError(FileAction::kWrite, error);
  failed.path = "standard output";
  throw failed;
}

}  // namespace quolvex
