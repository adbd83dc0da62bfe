#include "cli/platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "cli/platform/pending_removals.h"
#include "cli/platform/posix/file_calls.h"
#include "cli/platform/posix/path_walk.h"
#include "cli/platform/posix/signals_blocked.h"
#include "cli/platform/posix/system_extensions.h"
#include "cli/platform/same_bytes.h"
#include "cli/platform/temporary_name.h"
#include "cli/platform/write_all.h"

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
  const FileCalls* calls = &SystemFileCalls();
  bool modeNotKept = false;  // the replaced file's mode, owner or group
};

namespace {

[[noreturn]] void Fail(FileAction action, int error) { throw SystemFileError(action, error); }

// Checks, before anything is written, what would make the rename over
// `place` fail at the end: a name too long for the folder, an immutable or
// append-only file or folder, another user's file in a sticky folder.
void CheckReplaceable(const Place& place, std::size_t longestName) {
  if (place.name.size() > longestName) Fail(FileAction::kCreate, ENAMETOOLONG);
  if (IsImmutableOrAppendOnly(place.folder.get())) Fail(FileAction::kCreate, EPERM);
  if (!place.node.valid()) return;
  if (IsImmutableOrAppendOnly(place.node.get())) Fail(FileAction::kCreate, EPERM);
  struct stat folder {};
  const uid_t user = geteuid();
  if (user != 0 && fstat(place.folder.get(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
      place.status.st_uid != user && folder.st_uid != user) {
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

// Makes the temporary file under a name in the destination's folder, with
// `make`, which returns false with errno (EEXIST: the name is taken). The
// caller has the cleanup signals blocked.
template <typename MakeCall>
class PosixTemporary final : public TemporaryMaker {
 public:
  PosixTemporary(OutputFile::Handle& handle, MakeCall make) : handle_(handle), make_(make) {}

  bool Register(std::string name) override {
    handle_.temporary = std::move(name);
    if (handle_.removal.Register(handle_.folder.get(), handle_.temporary.c_str())) return true;
    handle_.temporary.clear();
    return false;
  }
  Made Make(FileError& failure) override {
    if (make_(handle_.temporary.c_str())) {
      handle_.removal.Ready();
      return Made::kMade;
    }
    if (errno == EEXIST) return Made::kTaken;
    failure = SystemFileError(FileAction::kCreate, errno);
    return Made::kFailed;
  }
  void Unregister() override {
    handle_.removal.Clear();
    handle_.temporary.clear();
  }

 private:
  OutputFile::Handle& handle_;
  MakeCall make_;
};

template <typename MakeCall>
void MakeTemporaryFile(OutputFile::Handle& handle, MakeCall make) {
  PosixTemporary<MakeCall> maker(handle, make);
  MakeTemporary(handle.name, handle.longestName, maker);
}

// The file that the script goes to: made without a name where the file
// system allows it and it can be named at the end, else under a temporary
// name. Either way in the destination's own folder, so that the final
// link or rename stays on one file system.
void CreateReplacement(OutputFile::Handle& handle) {
  const int folder = handle.folder.get();
  if (handle.capabilities.unnamedFiles) {
    handle.file = Descriptor(OpenUnnamed(*handle.calls, folder));
    if (handle.file.valid()) {
      handle.unnamed = true;
      return;
    }
    // Refused by the file system (NFS, vfat, FUSE) or the kernel: named.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(FileAction::kCreate, errno);
  }
  const SignalsBlocked blocked;
  MakeTemporaryFile(handle, [&handle, folder](const char* name) {
    handle.file =
        Descriptor(handle.calls->openat(folder, name, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
    return handle.file.valid();
  });
}

// Whether a mode or owner change failed because the file system does not
// keep them (FAT and FUSE mounts: ENOSYS, EPERM, EOPNOTSUPP): the file
// then has the file system's own, and the output is not refused for it.
bool NotKeptHere(int error) {
  return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP;
}

// The replaced file's owner, group and permission bits, without the
// set-user-ID and set-group-ID bits; a new file's mode is the umask's.
// What cannot be given is noted (modeNotKept), not failed.
void CarryOver(OutputFile::Handle& handle, const struct stat& existing) {
  const int fd = handle.file.get();
  if (!handle.existed) {
    if (!handle.unnamed &&
        handle.calls->fchmod(fd, 0666 & ~handle.capabilities.creationMask) != 0 &&
        !NotKeptHere(errno)) {
      Fail(FileAction::kCreate, errno);
    }
    return;
  }
  // Root sets both; another user may only set a group of its own, and
  // otherwise keeps the group the file was made with.
  if (handle.calls->fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    static_cast<void>(handle.calls->fchown(fd, static_cast<uid_t>(-1), existing.st_gid));
    struct stat made {};
    if (fstat(fd, &made) != 0 || made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) {
      handle.modeNotKept = true;
    }
  }
  if (handle.calls->fchmod(fd, existing.st_mode & 0777) != 0) {
    if (!NotKeptHere(errno)) Fail(FileAction::kCreate, errno);
    handle.modeNotKept = true;
  }
}

// The output's writes, through the handle's calls: at the file's end, or
// at an offset (pwrite).
class FileWriter final : public PartWriter {
 public:
  FileWriter(const OutputFile::Handle& handle, bool positioned)
      : handle_(handle), positioned_(positioned) {}
  std::int64_t WritePart(const char* bytes, std::size_t size, std::uint64_t offset,
                         int& error) override {
    const int fd = handle_.file.get();
    const ssize_t written = positioned_
                                ? handle_.calls->pwrite(fd, bytes, size, static_cast<off_t>(offset))
                                : handle_.calls->write(fd, bytes, size);
    error = written < 0 ? errno : 0;
    return written;
  }

 private:
  const OutputFile::Handle& handle_;
  bool positioned_;
};

// Reads of a descriptor at an offset, interrupted ones tried again.
class DescriptorReader final : public PartReader {
 public:
  explicit DescriptorReader(int fd) : fd_(fd) {}
  std::int64_t ReadPart(char* into, std::size_t size, std::uint64_t offset) override {
    for (;;) {
      const ssize_t got = pread(fd_, into, size, static_cast<off_t>(offset));
      if (got >= 0 || errno != EINTR) return got;
    }
  }

 private:
  int fd_;
};

// Whether the regular file that the output would replace holds what the
// output holds. It is found again in the held folder as writing found it,
// and read only when it is still a regular file: a FIFO, a device or a link
// is never opened (O_NOFOLLOW, O_NONBLOCK, the same device and inode as
// the name's).
bool SameAsInPlace(const OutputFile::Handle& handle) {
  NodeStatus found;
  if (LookUpNode(handle.folder.get(), handle.name.c_str(), found) != 0) return false;
  const Descriptor node(found.fd);
  if (!S_ISREG(found.status.st_mode)) return false;
  struct stat output {};
  if (fstat(handle.file.get(), &output) != 0 || output.st_size != found.status.st_size) {
    return false;
  }
  const Descriptor existing(openat(handle.folder.get(), handle.name.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (!existing.valid() || fstat(existing.get(), &opened) != 0 ||
      opened.st_dev != found.status.st_dev || opened.st_ino != found.status.st_ino) {
    return false;
  }
  DescriptorReader fresh(handle.file.get());
  DescriptorReader old(existing.get());
  return SameBytes(fresh, old, static_cast<std::uint64_t>(output.st_size));
}

// Closes the output through the handle's calls: 0, or the close's errno.
int CloseFile(OutputFile::Handle& handle) {
  const int fd = handle.file.Release();
  if (fd < 0) return 0;
  return handle.calls->close(fd) == 0 ? 0 : errno;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Open(const std::filesystem::path& destination,
                                             const OutputCapabilities& capabilities) {
  Place place = FindPlace(destination.native());
  auto handle = std::make_unique<Handle>();
  handle->capabilities = capabilities;
  if (capabilities.fileCalls != nullptr) handle->calls = capabilities.fileCalls;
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
  FileWriter writer(*handle_, false);
  if (const int error = WriteAll(writer, bytes.data(), bytes.size(), 0)) {
    Fail(FileAction::kWrite, error);
  }
}

void OutputFile::Overwrite(std::uint64_t offset, std::string_view bytes) {
  FileWriter writer(*handle_, true);
  if (const int error = WriteAll(writer, bytes.data(), bytes.size(), offset)) {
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

OutputFile::Placed OutputFile::Finish(bool keepUnchanged) {
  Handle& handle = *handle_;
  if (!replacing_) {
    if (const int error = CloseFile(handle)) Fail(FileAction::kWrite, error);
    return Placed::kReplaced;
  }
  if (keepUnchanged && SameAsInPlace(handle)) {
    Abandon();
    return Placed::kUnchanged;
  }
  const int folder = handle.folder.get();
  const SignalsBlocked blocked;
  if (handle.unnamed) {
    const auto link = [&handle, folder](const char* name) {
      return LinkUnnamed(*handle.calls, handle.file.get(), folder, name);
    };
    // A new name is linked straight in place; only when one is there
    // already (or has appeared since Open) is a temporary name renamed over it.
    if (!handle.existed && link(handle.name.c_str())) {
      handle.unnamed = false;
      if (const int error = CloseFile(handle)) {
        handle.calls->unlinkat(folder, handle.name.c_str(), 0);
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
      MakeTemporaryFile(handle, link);
    } catch (const FileError&) {
      Abandon();
      throw;
    }
    handle.unnamed = false;
  }
  if (const int error = CloseFile(handle)) {
    Abandon();
    Fail(FileAction::kWrite, error);
  }
  if (handle.calls->renameat(folder, handle.temporary.c_str(), folder, handle.name.c_str()) != 0) {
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
  CloseFile(handle);
  handle.unnamed = false;  // an unnamed file is gone with its descriptor
  if (handle.temporary.empty()) return;
  const SignalsBlocked blocked;
  handle.calls->unlinkat(handle.folder.get(), handle.temporary.c_str(), 0);
  handle.removal.Clear();
  handle.temporary.clear();
}

bool OutputFile::ReplacesAFile() const { return handle_->existed; }

bool OutputFile::ModeNotKept() const { return handle_->modeNotKept; }

OutputFile::OutputFile(std::unique_ptr<Handle> handle, bool replacing)
    : handle_(std::move(handle)), replacing_(replacing) {}

OutputFile::~OutputFile() { Abandon(); }

}  // namespace quolvex
