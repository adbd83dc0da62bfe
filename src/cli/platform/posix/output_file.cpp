#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "cli/platform/posix/signals_blocked.h"
#include "cli/platform/output_file.h"
#include "cli/platform/posix/path_walk.h"
#include "cli/platform/pending_removals.h"

namespace quolvex {

struct OutputFile::Handle {
  Descriptor file;
  Descriptor folder;              // the destination's folder, held from Open to Finish
  std::string name;               // the destination's name in it
  std::size_t longestName = 255;  // of a name in that folder
  bool existed = false;           // a file of that name is replaced
  bool unnamed = false;           // made with O_TMPFILE: no name until Finish
  std::string temporary;          // the temporary name in the folder; empty when there is none
  PendingRemoval removal;
  OutputCapabilities capabilities;
};

namespace {

[[noreturn]] void Fail(FileAction action, int error) { throw SystemFileError(action, error); }

// The longest name that the folder's file system allows. (Asked of the
// file system directly: fpathconf would link in the C library's number
// parsing, which makes every run start slower.)
std::size_t LongestName(int folder) {
  struct statfs system {};
  return fstatfs(folder, &system) == 0 && system.f_namelen > 0
             ? static_cast<std::size_t>(system.f_namelen)
             : 255;
}

// Checks, before anything is written, what would make the rename over
// `place` fail at the end: a name too long for the folder, an immutable or
// append-only file or folder, another user's file in a sticky folder.
void CheckReplaceable(const Place& place, std::size_t longestName) {
  if (place.name.size() > longestName) Fail(FileAction::kCreate, ENAMETOOLONG);
  constexpr unsigned kFixed = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  struct statx folder {};
  if (statx(place.folder.get(), "", AT_EMPTY_PATH, STATX_MODE | STATX_UID, &folder) == 0 &&
      (folder.stx_attributes & kFixed) != 0) {
    Fail(FileAction::kCreate, EPERM);
  }
  if (!place.node.valid()) return;
  struct statx file {};
  if (statx(place.node.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &file) == 0 &&
      (file.stx_attributes & kFixed) != 0) {
    Fail(FileAction::kCreate, EPERM);
  }
  const uid_t user = geteuid();
  if (user != 0 && (folder.stx_mode & S_ISVTX) != 0 && place.status.st_uid != user &&
      folder.stx_uid != user) {
    Fail(FileAction::kCreate, EPERM);
  }
}

// A pipe or a device, opened for writing without waiting for a reader, and
// only when it is still the node that was found.
Descriptor OpenDirectly(const Place& place) {
  if (!OwnerIsTrusted(place.status)) RefuseOwner(place.status);
  Descriptor opened(openat(place.folder.get(), place.name.c_str(),
                           O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!opened.valid()) {
    if (errno == ENXIO && S_ISFIFO(place.status.st_mode)) {
      throw OwnFileError(FileAction::kCreate, "no reader");
    }
    Fail(FileAction::kCreate, errno);
  }
  struct stat status {};
  if (fstat(opened.get(), &status) != 0) Fail(FileAction::kCreate, errno);
  if (status.st_dev != place.status.st_dev || status.st_ino != place.status.st_ino) {
    Fail(FileAction::kCreate, EAGAIN);  // replaced since it was found
  }
  const int flags = fcntl(opened.get(), F_GETFL);
  if (flags < 0 || fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    Fail(FileAction::kCreate, errno);
  }
  return opened;
}

// A temporary name beside the destination: hidden, named after it, cut
// (on a character boundary) so that the whole name fits the folder, and
// ending in six random characters.
std::string TemporaryName(const std::string& name, std::size_t longest) {
  constexpr std::size_t kLongestKept = 100;
  constexpr std::size_t kRandom = 6;
  std::size_t kept = std::min<std::size_t>({name.size(), kLongestKept, longest - kRandom - 2});
  while (kept > 0 && kept < name.size() &&
         (static_cast<unsigned char>(name[kept]) & 0xc0) == 0x80) {
    --kept;
  }
  unsigned char random[kRandom] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const auto stir = reinterpret_cast<std::uintptr_t>(&random) ^ static_cast<unsigned>(getpid());
    for (std::size_t k = 0; k < kRandom; ++k) random[k] ^= static_cast<unsigned char>(stir >> k);
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string temporary = "." + name.substr(0, kept) + ".";
  for (const unsigned char byte : random) temporary += kLetters[byte % (sizeof kLetters - 1)];
  return temporary;
}

// Tries names until `make` makes one that did not exist (false with EEXIST);
// it is registered for removal first, so that a signal at any moment
// removes it. With the cleanup signals blocked by the caller.
template <typename Make>
void MakeTemporary(OutputFile::Handle& handle, Make make) {
  constexpr int kAttempts = 100;
  const std::size_t longest = handle.longestName;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    handle.temporary = TemporaryName(handle.name, longest);
    if (!handle.removal.Register(handle.folder.get(), handle.temporary.c_str())) {
      handle.temporary.clear();
      Fail(FileAction::kCreate, EMFILE);
    }
    if (make(handle.temporary.c_str())) return;
    const int error = errno;
    handle.removal.Clear();
    handle.temporary.clear();
    if (error != EEXIST) Fail(FileAction::kCreate, error);
  }
  Fail(FileAction::kCreate, EEXIST);
}

// The file that the script goes to: made without a name where the file
// system allows it and it can be named at the end, else under a temporary
// name. Either way in the destination's own folder, so that the final
// link or rename stays on one file system.
void CreateReplacement(OutputFile::Handle& handle) {
  const int folder = handle.folder.get();
  if (handle.capabilities.unnamedFiles) {
    handle.file = Descriptor(openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (handle.file.valid()) {
      handle.unnamed = true;
      return;
    }
    // Refused by the file system (NFS, vfat, FUSE) or the kernel: named.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(FileAction::kCreate, errno);
  }
  const SignalsBlocked blocked;
  MakeTemporary(handle, [&](const char* name) {
    handle.file = Descriptor(openat(folder, name, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
    return handle.file.valid();
  });
}

// The replaced file's owner, group and permission bits, without the
// set-user-ID and set-group-ID bits; a new file's mode is the umask's.
void CarryOver(OutputFile::Handle& handle, const struct stat& existing) {
  const int fd = handle.file.get();
  if (!handle.existed) {
    if (!handle.unnamed && fchmod(fd, 0666 & ~handle.capabilities.creationMask) != 0) Fail(FileAction::kCreate, errno);
    return;
  }
  // Root sets both; another user may only set a group of its own, and
  // otherwise keeps the group the file was made with.
  if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    static_cast<void>(fchown(fd, static_cast<uid_t>(-1), existing.st_gid));
  }
  if (fchmod(fd, existing.st_mode & 0777) != 0) Fail(FileAction::kCreate, errno);
}

// Gives the unnamed file `fd` the name `name` in `folder`; false, with
// errno, when it cannot (EEXIST: the name is taken). Linking the
// descriptor itself needs a privilege that root usually has, and spares
// the lookup in /proc that anyone else's link goes through.
bool LinkUnnamed(int fd, int folder, const char* name) {
  if (geteuid() == 0) {
    if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
  }
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, proc.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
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

std::unique_ptr<OutputFile> OutputFile::Open(const std::filesystem::path& destination,
                                             const OutputCapabilities& capabilities) {
  Place place = FindPlace(destination.native());
  auto handle = std::make_unique<Handle>();
  handle->capabilities = capabilities;
  if (place.node.valid()) {
    const mode_t type = place.status.st_mode & S_IFMT;
    if (type == S_IFDIR) Fail(FileAction::kCreate, EISDIR);
    if (type != S_IFREG) {  // a pipe or a device
      handle->file = OpenDirectly(place);
      return std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), false));
    }
    handle->existed = true;
  }
  handle->longestName = LongestName(place.folder.get());
  CheckReplaceable(place, handle->longestName);
  handle->folder = std::move(place.folder);
  handle->name = std::move(place.name);
  auto output = std::unique_ptr<OutputFile>(new OutputFile(std::move(handle), true));
  CreateReplacement(*output->handle_);  // a failure from here: the destructor removes the file
  CarryOver(*output->handle_, place.status);
  return output;
}

void OutputFile::Write(std::string_view bytes) {
  if (const int error = WriteAll(handle_->file.get(), bytes.data(), bytes.size(), nullptr)) {
    Fail(FileAction::kWrite, error);
  }
}

void OutputFile::Overwrite(std::uint64_t offset, std::string_view bytes) {
  const auto at = static_cast<off_t>(offset);
  if (const int error = WriteAll(handle_->file.get(), bytes.data(), bytes.size(), &at)) {
    Fail(FileAction::kWrite, error);
  }
}

void OutputFile::Truncate(std::uint64_t size) {
  const auto at = static_cast<off_t>(size);
  if (ftruncate(handle_->file.get(), at) != 0 || lseek(handle_->file.get(), at, SEEK_SET) < 0) {
    Fail(FileAction::kWrite, errno);
  }
}

void OutputFile::ReadBack(std::uint64_t offset, char* into, std::size_t size) {
  auto at = static_cast<off_t>(offset);
  while (size > 0) {
    const ssize_t got = pread(handle_->file.get(), into, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(FileAction::kWrite, errno);
    if (got == 0) Fail(FileAction::kWrite, EIO);  // shorter than what was written
    into += got;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
}

OutputFile::Placed OutputFile::Finish(bool /*keepUnchanged: not yet*/) {
  Handle& handle = *handle_;
  if (!replacing_) {
    if (handle.file.Reset() != 0) Fail(FileAction::kWrite, errno);
    return Placed::kReplaced;
  }
  const int folder = handle.folder.get();
  const SignalsBlocked blocked;
  if (handle.unnamed) {
    const auto link = [&](const char* name) {
      return LinkUnnamed(handle.file.get(), folder, name);
    };
    // A new name is linked straight in place; only when one is there
    // already (or has appeared since Open) is a temporary name renamed over it.
    if (!handle.existed && link(handle.name.c_str())) {
      handle.unnamed = false;
      if (handle.file.Reset() != 0) {
        const int error = errno;
        unlinkat(folder, handle.name.c_str(), 0);
        Fail(FileAction::kWrite, error);
      }
      return Placed::kReplaced;
    }
    if (!handle.existed && errno != EEXIST) {
      const int error = errno;
      Abandon();
      Fail(FileAction::kRename, error);
    }
    try {
      MakeTemporary(handle, link);
    } catch (const FileError&) {
      Abandon();
      throw;
    }
    handle.unnamed = false;
  }
  if (handle.file.Reset() != 0) {
    const int error = errno;
    Abandon();
    Fail(FileAction::kWrite, error);
  }
  if (renameat(folder, handle.temporary.c_str(), folder, handle.name.c_str()) != 0) {
    const int error = errno;
    Abandon();
    Fail(FileAction::kRename, error);
  }
  handle.removal.Clear();
  handle.temporary.clear();
  return Placed::kReplaced;
}

void OutputFile::Abandon() {
  Handle& handle = *handle_;
  handle.file.Reset();
  handle.unnamed = false;  // an unnamed file is gone with its descriptor
  if (handle.temporary.empty()) return;
  const SignalsBlocked blocked;
  unlinkat(handle.folder.get(), handle.temporary.c_str(), 0);
  handle.removal.Clear();
  handle.temporary.clear();
}

bool OutputFile::ReplacesAFile() const { return handle_->existed; }

OutputFile::OutputFile(std::unique_ptr<Handle> handle, bool replacing)
    : handle_(std::move(handle)), replacing_(replacing) {}

OutputFile::~OutputFile() { Abandon(); }

}  // namespace quolvex
