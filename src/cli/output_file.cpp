#include "cli/output_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
// clang-format on

#include <atomic>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <vector>
#endif

namespace quolvex {
namespace fs = std::filesystem;

namespace {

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
fs::path TemporaryStem(const fs::path& file) {
  constexpr std::size_t kLongestKeptName = 100;
  auto name = file.filename().native();
  if (name.size() > kLongestKeptName) name.resize(kLongestKeptName);
  fs::path::string_type stem(1, '.');
  stem += name;
  stem += '.';
  return file.parent_path() / stem;
}

std::string Reason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

#ifdef _WIN32

struct OutputFile::Handle {
  int fd = -1;
  std::wstring temporary;  // empty when the destination is written directly
  std::wstring destination;
};

namespace {

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD chars = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string utf8;
  if (chars > 0) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(chars), nullptr, 0,
                                          nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(chars), &utf8[0], bytes, nullptr,
                        nullptr);
  }
  LocalFree(text);
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == '.')) {
    utf8.pop_back();
  }
  return utf8.empty() ? "error " + std::to_string(error) : utf8;
}

// The temporary file that Ctrl-C, Ctrl-Break and closing the console
// remove before the process ends; null when there is none. It is open
// with FILE_SHARE_DELETE, so that it can be deleted while open: it goes
// when the process's handles close.
std::atomic<const wchar_t*> gTemporary{nullptr};

BOOL WINAPI RemoveTemporary(DWORD) {
  if (const wchar_t* path = gTemporary.load()) DeleteFileW(path);
  return FALSE;  // on to the default handler, which ends the process
}

int WriteAll(int fd, const char* bytes, std::size_t size) {
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
  while (size > 0) {
    const unsigned part = static_cast<unsigned>(size < kMostAtOnce ? size : kMostAtOnce);
    const int written = _write(fd, bytes, part);
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

// Neither signal exists there, and a file opened by the program never
// takes the place of a standard stream.
void PrepareProcess() {}

std::unique_ptr<OutputFile> OutputFile::Open(const fs::path& destination, std::string& reason) {
  const fs::path file = FollowLinks(destination);
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  auto handle = std::make_unique<Handle>();
  handle->destination = file.native();
  if (fs::is_directory(status)) {
    reason = Reason("cannot create", EISDIR);
    return nullptr;
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {  // a device such as NUL
    if (_wsopen_s(&handle->fd, file.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) != 0) {
      reason = Reason("cannot create", errno);
      return nullptr;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), false));
  }
  // CREATE_NEW: a name that exists is never opened, another is tried
  // instead.
  SetConsoleCtrlHandler(RemoveTemporary, TRUE);
  const std::wstring stem = TemporaryStem(file).native();
  unsigned long long seed =
      GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name = stem;
    for (int k = 0; k < 6; ++k) name += kLetters[(seed >> (16 + 5 * k)) % 36];
    const HANDLE created = CreateFileW(name.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      reason = "cannot create: " + SystemMessage(error);
      return nullptr;
    }
    handle->fd = _open_osfhandle(reinterpret_cast<intptr_t>(created), _O_WRONLY | _O_BINARY);
    if (handle->fd < 0) {
      CloseHandle(created);
      DeleteFileW(name.c_str());
      reason = Reason("cannot create", errno);
      return nullptr;
    }
    handle->temporary = name;
    auto output = std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), true));
    gTemporary.store(output->handle_->temporary.c_str());
    return output;
  }
  reason = Reason("cannot create", EEXIST);
  return nullptr;
}

void OutputFile::Write(std::string_view bytes) {
  if (const int error = WriteAll(handle_->fd, bytes.data(), bytes.size())) {
    throw OutputFileError{Reason("cannot write", error)};
  }
}

void OutputFile::Overwrite(std::uint64_t offset, std::string_view bytes) {
  const __int64 end = _lseeki64(handle_->fd, 0, SEEK_END);
  if (end < 0 || _lseeki64(handle_->fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
    throw OutputFileError{Reason("cannot write", errno)};
  }
  const int error = WriteAll(handle_->fd, bytes.data(), bytes.size());
  if (error != 0 || _lseeki64(handle_->fd, end, SEEK_SET) < 0) {
    throw OutputFileError{Reason("cannot write", error != 0 ? error : errno)};
  }
}

void OutputFile::ReadBack(std::uint64_t, char*, std::size_t) {
  throw OutputFileError{Reason("cannot write", ENOSYS)};
}

void OutputFile::Truncate(std::uint64_t size) {
  const auto at = static_cast<__int64>(size);
  if (const errno_t error = _chsize_s(handle_->fd, at)) {
    throw OutputFileError{Reason("cannot write", error)};
  }
  if (_lseeki64(handle_->fd, at, SEEK_SET) < 0)
    throw OutputFileError{Reason("cannot write", errno)};
}

bool OutputFile::Finish(std::string& reason) {
  if (replacing_ && _commit(handle_->fd) != 0) {
    reason = Reason("cannot write", errno);
    Abandon();
    return false;
  }
  const int closed = _close(handle_->fd);
  handle_->fd = -1;
  if (closed != 0) {
    reason = Reason("cannot write", errno);
    Abandon();
    return false;
  }
  if (!replacing_) return true;
  if (!MoveFileExW(handle_->temporary.c_str(), handle_->destination.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    reason = "cannot rename: " + SystemMessage(GetLastError());
    Abandon();
    return false;
  }
  // From here a Ctrl-C finds no file under the temporary name to delete.
  gTemporary.store(nullptr);
  handle_->temporary.clear();
  return true;
}

void OutputFile::Abandon() {
  if (handle_->fd >= 0) _close(handle_->fd);
  handle_->fd = -1;
  if (handle_->temporary.empty()) return;
  DeleteFileW(handle_->temporary.c_str());
  gTemporary.store(nullptr);
  handle_->temporary.clear();
}

#else

struct OutputFile::Handle {
  int fd = -1;
  std::vector<char> temporary;  // zero-terminated; empty when written directly
  std::string destination;
};

namespace {

// The temporary file that SIGINT, SIGTERM and SIGHUP remove before the
// process dies of them; null when there is none. Set and cleared with
// those signals blocked.
std::atomic<const char*> gTemporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler reads it");
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporaryAndDie(int signal) {
  if (const char* path = gTemporary.load()) unlink(path);
  std::signal(signal, SIG_DFL);
  raise(signal);  // delivered, with the default action, once the handler returns
}

void InstallCleanup() {
  for (const int signal : kCleanedSignals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_IGN) continue;  // run under nohup, say: stays ignored
    action = {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

// Blocks the cleaned signals for its lifetime.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kCleanedSignals) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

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

void PrepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
}

std::unique_ptr<OutputFile> OutputFile::Open(const fs::path& destination, std::string& reason) {
  const fs::path file = FollowLinks(destination);
  auto handle = std::make_unique<Handle>();
  handle->destination = file.native();
  struct stat existing {};
  const bool exists = stat(file.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    reason = Reason("cannot create", EISDIR);
    return nullptr;
  }
  if (exists && !S_ISREG(existing.st_mode)) {  // a pipe or a device
    handle->fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (handle->fd < 0) {
      reason = Reason("cannot create", errno);
      return nullptr;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), false));
  }
  // The mode that the file keeps, or that a new file would get.
  mode_t mode = existing.st_mode & 07777;
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  const std::string stem = TemporaryStem(file).native() + "XXXXXX";
  handle->temporary.assign(stem.begin(), stem.end());
  handle->temporary.push_back('\0');
  InstallCleanup();
  const SignalsBlocked blocked;
  handle->fd = mkostemp(handle->temporary.data(), O_CLOEXEC);  // O_CREAT | O_EXCL
  if (handle->fd < 0) {
    reason = Reason("cannot create", errno);
    return nullptr;
  }
  gTemporary.store(handle->temporary.data());
  auto output = std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), true));
  if (fchmod(output->handle_->fd, mode) != 0) {
    reason = Reason("cannot create", errno);
    return nullptr;  // the destructor removes the file
  }
  return output;
}

void OutputFile::Write(std::string_view bytes) {
  if (const int error = WriteAll(handle_->fd, bytes.data(), bytes.size(), nullptr)) {
    throw OutputFileError{Reason("cannot write", error)};
  }
}

void OutputFile::Overwrite(std::uint64_t offset, std::string_view bytes) {
  const auto at = static_cast<off_t>(offset);
  if (const int error = WriteAll(handle_->fd, bytes.data(), bytes.size(), &at)) {
    throw OutputFileError{Reason("cannot write", error)};
  }
}

void OutputFile::ReadBack(std::uint64_t offset, char* into, std::size_t size) {
  auto at = static_cast<off_t>(offset);
  while (size > 0) {
    const ssize_t got = pread(handle_->fd, into, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw OutputFileError{Reason("cannot write", got < 0 ? errno : EIO)};
    into += got;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
}

void OutputFile::Truncate(std::uint64_t size) {
  const auto at = static_cast<off_t>(size);
  if (ftruncate(handle_->fd, at) != 0 || lseek(handle_->fd, at, SEEK_SET) < 0) {
    throw OutputFileError{Reason("cannot write", errno)};
  }
}

bool OutputFile::Finish(std::string& reason) {
  // Not forced to the disk first: a flush per file would cost more than the
  // conversion of a small scenario, and an output can always be made again
  // from its scenario. A run that is killed leaves the old file or the new
  // one either way.
  const int closed = close(handle_->fd);
  handle_->fd = -1;
  if (closed != 0) {
    reason = Reason("cannot write", errno);
    Abandon();
    return false;
  }
  if (!replacing_) return true;
  const SignalsBlocked blocked;
  if (rename(handle_->temporary.data(), handle_->destination.c_str()) != 0) {
    reason = Reason("cannot rename", errno);
    Abandon();
    return false;
  }
  gTemporary.store(nullptr);
  handle_->temporary.clear();
  return true;
}

void OutputFile::Abandon() {
  if (handle_->fd >= 0) close(handle_->fd);
  handle_->fd = -1;
  if (handle_->temporary.empty()) return;
  const SignalsBlocked blocked;
  unlink(handle_->temporary.data());
  gTemporary.store(nullptr);
  handle_->temporary.clear();
}

#endif

OutputFile::OutputFile(std::unique_ptr<Handle> handle, bool replacing)
    : handle_(std::move(handle)), replacing_(replacing) {}

OutputFile::~OutputFile() { Abandon(); }

}  // namespace quolvex
