#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "cli/cleanup_signals_posix.h"
#include "cli/output_file.h"
#include "cli/pending_removals.h"
#include "cli/process_setup.h"

namespace quolvex {
namespace fs = std::filesystem;

struct OutputFile::Handle {
  int fd = -1;
  std::string temporary;  // empty when the destination is written directly
  std::string destination;
  PendingRemoval removal;
};

namespace {

[[noreturn]] void Fail(const char* what, int error) {
  throw OutputFileError{std::string(what) + ": " + std::strerror(error)};
}

// The file that `path` names: symbolic links followed to their end, so that
// the link stays a link and the file it leads to is replaced. A loop of
// links is left as it is, to fail when it is opened.
fs::path FollowLinks(fs::path path) {
  constexpr int kMostLinks = 40;
  std::error_code ec;
  for (int k = 0; k < kMostLinks && fs::is_symlink(path, ec); ++k) {
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// The temporary file's name without its random end: beside the file, hidden
// and named after it, cut so that the whole name stays within the longest
// file name that file systems allow.
std::string TemporaryStem(const fs::path& file) {
  constexpr std::size_t kLongestKeptName = 100;
  auto name = file.filename().native();
  if (name.size() > kLongestKeptName) name.resize(kLongestKeptName);
  return (file.parent_path() / ("." + name + ".")).native();
}

int WriteAll(int fd, const char* bytes, std::size_t size, const off_t* at) {
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
  off_t offset = at != nullptr ? *at : 0;
  while (size > 0) {
    const std::size_t part = size < kMostAtOnce ? size : kMostAtOnce;
    const ssize_t written =
        at != nullptr ? pwrite(fd, bytes, part, offset) : write(fd, bytes, part);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes += written;
    offset += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Open(const fs::path& destination) {
  const fs::path file = FollowLinks(destination);
  auto handle = std::make_unique<Handle>();
  handle->destination = file.native();
  struct stat existing {};
  const bool exists = stat(file.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) Fail("cannot create", EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {  // a pipe or a device
    handle->fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (handle->fd < 0) Fail("cannot create", errno);
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), false));
  }
  // The mode that the file keeps, or that a new file would get.
  const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~CreationMask();
  handle->temporary = TemporaryStem(file) + "XXXXXX";
  const SignalsBlocked blocked;
  handle->fd = mkostemp(handle->temporary.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, O_RDWR
  if (handle->fd < 0) {
    handle->temporary.clear();
    Fail("cannot create", errno);
  }
  auto output = std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), true));
  if (!output->handle_->removal.Register(AT_FDCWD, output->handle_->temporary.c_str())) {
    Fail("cannot create", EMFILE);  // the destructor removes the file
  }
  if (fchmod(output->handle_->fd, mode) != 0) Fail("cannot create", errno);
  return output;
}

void OutputFile::Write(std::string_view bytes) {
  if (const int error = WriteAll(handle_->fd, bytes.data(), bytes.size(), nullptr)) {
    Fail("cannot write", error);
  }
}

void OutputFile::Overwrite(std::uint64_t offset, std::string_view bytes) {
  const auto at = static_cast<off_t>(offset);
  if (const int error = WriteAll(handle_->fd, bytes.data(), bytes.size(), &at)) {
    Fail("cannot write", error);
  }
}

void OutputFile::Truncate(std::uint64_t size) {
  const auto at = static_cast<off_t>(size);
  if (ftruncate(handle_->fd, at) != 0 || lseek(handle_->fd, at, SEEK_SET) < 0) {
    Fail("cannot write", errno);
  }
}

void OutputFile::ReadBack(std::uint64_t offset, char* into, std::size_t size) {
  auto at = static_cast<off_t>(offset);
  while (size > 0) {
    const ssize_t got = pread(handle_->fd, into, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("cannot write", errno);
    if (got == 0) Fail("cannot write", EIO);  // shorter than what was written
    into += got;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
}

void OutputFile::Finish() {
  const int closed = close(handle_->fd);
  handle_->fd = -1;
  if (closed != 0) {
    const int error = errno;
    Abandon();
    Fail("cannot write", error);
  }
  if (!replacing_) return;
  const SignalsBlocked blocked;
  if (rename(handle_->temporary.c_str(), handle_->destination.c_str()) != 0) {
    const int error = errno;
    Abandon();
    Fail("cannot rename", error);
  }
  handle_->removal.Clear();
  handle_->temporary.clear();
}

void OutputFile::Abandon() {
  if (handle_->fd >= 0) close(handle_->fd);
  handle_->fd = -1;
  if (handle_->temporary.empty()) return;
  const SignalsBlocked blocked;
  unlink(handle_->temporary.c_str());
  handle_->removal.Clear();
  handle_->temporary.clear();
}

OutputFile::OutputFile(std::unique_ptr<Handle> handle, bool replacing)
    : handle_(std::move(handle)), replacing_(replacing) {}

OutputFile::~OutputFile() { Abandon(); }

}  // namespace quolvex
