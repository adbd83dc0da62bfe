// clang-format off
#include "cli/platform/windows/windows_api.h"
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
// clang-format on

#include "cli/platform/output_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "cli/platform/device_names.h"
#include "cli/platform/pending_removals.h"
#include "cli/platform/same_bytes.h"
#include "cli/platform/temporary_name.h"
#include "cli/platform/windows/file_calls.h"
#include "cli/platform/write_all.h"

namespace quolvex {
namespace fs = std::filesystem;

struct OutputFile::Handle {
  int fd = -1;
  std::wstring temporary;  // empty when the destination is written directly
  std::wstring destination;
  bool existed = false;  // a file of that name is replaced
  PendingRemoval removal;
  const FileCalls* calls = &SystemFileCalls();
};

namespace {

[[noreturn]] void Fail(FileAction action, int error) { throw SystemFileError(action, error); }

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

[[noreturn]] void FailWithSystem(FileAction action, DWORD error) {
  throw FileError{action, std::string(), static_cast<int>(error), SystemMessage(error)};
}

// The file that `path` names: symbolic links followed to their end, so that
// the link stays a link and the file it leads to is replaced. A loop is
// refused, and left as it is.
fs::path FollowLinks(fs::path path) {
  constexpr int kMostLinks = 40;
  std::error_code ec;
  for (int k = 0; fs::is_symlink(path, ec); ++k) {
    if (k == kMostLinks) Fail(FileAction::kCreate, ELOOP);
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// The file name's ASCII letters, enough to tell a device's name.
std::string AsciiName(const fs::path& file) {
  const fs::path fileName = file.filename();
  std::string name;
  for (const wchar_t c : fileName.native()) name += c < 0x80 ? static_cast<char>(c) : '?';
  return name;
}

std::string Utf8(const std::wstring& wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], bytes,
                        nullptr, nullptr);
  }
  return utf8;
}

std::wstring Wide(const std::string& utf8) {
  const int chars =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(chars > 0 ? chars : 0), L'\0');
  if (chars > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], chars);
  }
  return wide;
}

// The temporary file beside the destination, made with CREATE_NEW: a name
// that exists is never opened, another is tried instead. FILE_SHARE_DELETE
// lets the console handler delete the file while it is open: it goes when
// the process's handles close.
class WindowsTemporary final : public TemporaryMaker {
 public:
  WindowsTemporary(OutputFile::Handle& handle, fs::path folder)
      : handle_(handle), folder_(std::move(folder)) {}

  bool Register(std::string name) override {
    handle_.temporary = (folder_ / Wide(name)).native();
    if (handle_.removal.Register(-1, handle_.temporary.c_str())) return true;
    handle_.temporary.clear();
    return false;
  }
  Made Make(FileError& failure) override {
    created_ = handle_.calls->createFile(handle_.temporary.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created_ != INVALID_HANDLE_VALUE) {
      handle_.removal.Ready();
      return Made::kMade;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Made::kTaken;
    failure = FileError{FileAction::kCreate, std::string(), static_cast<int>(error),
                        SystemMessage(error)};
    return Made::kFailed;
  }
  void Unregister() override {
    handle_.removal.Clear();
    handle_.temporary.clear();
  }
  HANDLE created() const { return created_; }

 private:
  OutputFile::Handle& handle_;
  fs::path folder_;
  HANDLE created_ = INVALID_HANDLE_VALUE;
};

// The attributes that a replaced file passes on to its replacement.
constexpr DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Renames `temporary` over `destination`, which keeps its read-only, hidden
// and system attributes. A read-only file cannot be replaced: the attribute
// is taken off first, and put back when the rename fails.
bool ReplaceKeepingAttributes(const FileCalls& calls, const std::wstring& temporary,
                              const std::wstring& destination) {
  const DWORD old = GetFileAttributesW(destination.c_str());
  const DWORD carried = old == INVALID_FILE_ATTRIBUTES ? 0 : old & kCarriedAttributes;
  if ((carried & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(destination.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
  }
  if (!calls.moveFileEx(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    if ((carried & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(destination.c_str(), old);
    SetLastError(error);
    return false;
  }
  if (carried != 0) SetFileAttributesW(destination.c_str(), carried);
  return true;
}

// Writes where the file is: _write places no write of its own.
class FileWriter final : public PartWriter {
 public:
  FileWriter(const FileCalls& calls, int fd) : calls_(calls), fd_(fd) {}
  std::int64_t WritePart(const char* bytes, std::size_t size, std::uint64_t, int& error) override {
    const int written = calls_.write(fd_, bytes, static_cast<unsigned>(size));
    error = written < 0 ? errno : 0;
    return written;
  }

 private:
  const FileCalls& calls_;
  int fd_;
};

int WriteAll(const FileCalls& calls, int fd, const char* bytes, std::size_t size) {
  FileWriter writer(calls, fd);
  return quolvex::WriteAll(writer, bytes, size, 0);
}

// Reads of the output's descriptor at an offset.
class DescriptorReader final : public PartReader {
 public:
  explicit DescriptorReader(int fd) : fd_(fd) {}
  std::int64_t ReadPart(char* into, std::size_t size, std::uint64_t offset) override {
    if (_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
    return _read(fd_, into, static_cast<unsigned>(size));
  }

 private:
  int fd_;
};

// Reads of a file handle at an offset.
class HandleReader final : public PartReader {
 public:
  explicit HandleReader(HANDLE file) : file_(file) {}
  std::int64_t ReadPart(char* into, std::size_t size, std::uint64_t offset) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(file_, into, static_cast<DWORD>(size), &got, &at)) {
      return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return got;
  }

 private:
  HANDLE file_;
};

// Whether the file in place holds what the output `fd` holds: read only
// when it is a file on a disk, not a link (a reparse point is opened as
// itself), a folder or a device.
bool SameAsInPlace(int fd, const std::wstring& destination) {
  const HANDLE existing = CreateFileW(
      destination.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (existing == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  bool same = false;
  const __int64 size = _lseeki64(fd, 0, SEEK_END);
  if (GetFileType(existing) == FILE_TYPE_DISK &&
      GetFileInformationByHandle(existing, &information) &&
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
          0 &&
      size >= 0 &&
      ((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow) ==
          static_cast<std::uint64_t>(size)) {
    DescriptorReader fresh(fd);
    HandleReader old(existing);
    same = SameBytes(fresh, old, static_cast<std::uint64_t>(size));
  }
  CloseHandle(existing);
  return same;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Open(const fs::path& destination,
                                             const OutputCapabilities& capabilities) {
  const fs::path file = FollowLinks(destination);
  if (IsDeviceName(AsciiName(file))) {
    throw OwnFileError(FileAction::kCreate, AsciiName(file) + " is the name of a device");
  }
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  auto handle = std::make_unique<Handle>();
  if (capabilities.fileCalls != nullptr) handle->calls = capabilities.fileCalls;
  handle->destination = file.native();
  handle->existed = fs::exists(status);
  if (fs::is_directory(status)) Fail(FileAction::kCreate, EISDIR);
  if (fs::exists(status) && !fs::is_regular_file(status)) {  // a device
    if (_wsopen_s(&handle->fd, file.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) != 0) {
      Fail(FileAction::kCreate, errno);
    }
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), false));
  }
  // Each name is registered for the console handler before it is made, so
  // that a Ctrl-C at any moment removes it.
  constexpr std::size_t kLongestName = 255;  // UTF-16 units, as much as UTF-8 bytes or more
  auto output = std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), true));
  Handle& made = *output->handle_;
  WindowsTemporary maker(made, file.parent_path());
  MakeTemporary(Utf8(file.filename().native()), kLongestName, maker);
  made.fd = _open_osfhandle(reinterpret_cast<intptr_t>(maker.created()), _O_RDWR | _O_BINARY);
  if (made.fd < 0) {
    const int error = errno;
    CloseHandle(maker.created());
    Fail(FileAction::kCreate, error);  // the destructor removes the file
  }
  return output;
}

void OutputFile::Write(std::string_view bytes) {
  if (const int error = WriteAll(*handle_->calls, handle_->fd, bytes.data(), bytes.size())) {
    Fail(FileAction::kWrite, error);
  }
}

void OutputFile::Overwrite(std::uint64_t offset, std::string_view bytes) {
  const __int64 end = _lseeki64(handle_->fd, 0, SEEK_END);
  if (end < 0 || _lseeki64(handle_->fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
    Fail(FileAction::kWrite, errno);
  }
  const int error = WriteAll(*handle_->calls, handle_->fd, bytes.data(), bytes.size());
  if (error != 0 || _lseeki64(handle_->fd, end, SEEK_SET) < 0) {
    Fail(FileAction::kWrite, error != 0 ? error : errno);
  }
}

void OutputFile::Truncate(std::uint64_t size) {
  const auto at = static_cast<__int64>(size);
  if (const errno_t error = _chsize_s(handle_->fd, at)) Fail(FileAction::kWrite, error);
  if (_lseeki64(handle_->fd, at, SEEK_SET) < 0) Fail(FileAction::kWrite, errno);
}

void OutputFile::ReadBack(std::uint64_t offset, char* into, std::size_t size) {
  const __int64 end = _lseeki64(handle_->fd, 0, SEEK_END);
  if (end < 0 || _lseeki64(handle_->fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
    Fail(FileAction::kWrite, errno);
  }
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
  while (size > 0) {
    const unsigned part = static_cast<unsigned>(size < kMostAtOnce ? size : kMostAtOnce);
    const int got = _read(handle_->fd, into, part);
    if (got < 0) Fail(FileAction::kWrite, errno);
    if (got == 0) Fail(FileAction::kWrite, EIO);  // shorter than what was written
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  if (_lseeki64(handle_->fd, end, SEEK_SET) < 0) Fail(FileAction::kWrite, errno);
}

OutputFile::Placed OutputFile::Finish(bool keepUnchanged) {
  if (replacing_ && keepUnchanged && SameAsInPlace(handle_->fd, handle_->destination)) {
    Abandon();
    return Placed::kUnchanged;
  }
  const int closed = handle_->calls->close(handle_->fd);
  handle_->fd = -1;
  if (closed != 0) {
    const int error = errno;
    Abandon();
    Fail(FileAction::kWrite, error);
  }
  if (!replacing_) return Placed::kReplaced;
  if (!ReplaceKeepingAttributes(*handle_->calls, handle_->temporary, handle_->destination)) {
    const DWORD error = GetLastError();
    Abandon();
    FailWithSystem(FileAction::kRename, error);
  }
  // From here the console handler finds no file under the temporary name.
  handle_->removal.Clear();
  handle_->temporary.clear();
  return Placed::kReplaced;
}

void OutputFile::Abandon() {
  if (handle_->fd >= 0) handle_->calls->close(handle_->fd);
  handle_->fd = -1;
  if (handle_->temporary.empty()) return;
  handle_->calls->deleteFile(handle_->temporary.c_str());
  handle_->removal.Clear();
  handle_->temporary.clear();
}

bool OutputFile::ReplacesAFile() const { return handle_->existed; }

// The attributes that Windows keeps are always carried over.
bool OutputFile::ModeNotKept() const { return false; }

OutputFile::OutputFile(std::unique_ptr<Handle> handle, bool replacing)
    : handle_(std::move(handle)), replacing_(replacing) {}

OutputFile::~OutputFile() { Abandon(); }

}  // namespace quolvex
