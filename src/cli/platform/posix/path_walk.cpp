#include "cli/platform/posix/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/platform/file_error.h"
#include "cli/platform/posix/system_extensions.h"

namespace quolvex {

namespace {

// As the system's own limit on the links of one lookup.
constexpr int kMostLinks = 40;

[[noreturn]] void Fail(int error) { throw SystemFileError(FileAction::kCreate, error); }

// The components still to walk, the next one last.
using Pending = std::vector<std::string>;

// The components of `path` in front of those still to walk: pushed from
// the last, so that its first is walked next.
void PutInFront(const std::string& path, Pending& pending) {
  std::size_t end = path.size();
  for (;;) {
    const std::size_t separator = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
    if (end > start) pending.emplace_back(path, start, end - start);
    if (separator == std::string::npos) return;
    end = separator;
  }
}

// A trusted link that has a second hard link is not followed in a folder
// that other users may write: another user may have made that hard link
// there (where the system lets anyone link any file).
void RefuseLinkedInASharedFolder(int folder) {
  struct stat status {};
  if (fstat(folder, &status) != 0) Fail(errno);
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0) return;
  FileError refused = SystemFileError(FileAction::kCreate, EACCES);
  refused.reason += " (a symbolic link with another hard link, in a folder others may write)";
  throw refused;
}

Descriptor OpenFolder(int folder, const char* name) {
  Descriptor opened(OpenFolderAt(folder, name));
  if (!opened.valid()) Fail(errno);
  return opened;
}

// The walk behind FindPlace and MakeFolders: with `makeFolders` every
// component is a folder, made when missing.
Place Walk(const std::string& path, bool makeFolders) {
  Pending pending;
  PutInFront(path, pending);
  Place place;
  place.folder = OpenFolder(AT_FDCWD, !path.empty() && path[0] == '/' ? "/" : ".");
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    if (name == "." && !last) continue;
    NodeStatus found;
    if (const int error = LookUpNode(place.folder.get(), name.c_str(), found)) {
      if (error == ENOENT && makeFolders) {
        if (mkdirat(place.folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) Fail(errno);
        pending.push_back(std::move(name));  // looked up again: a link may have won the race
        continue;
      }
      if (error != ENOENT || !last) Fail(error);
      place.name = std::move(name);
      return place;
    }
    FoundNode node{true, Descriptor(found.fd)};
    const struct stat& status = found.status;
    if (S_ISLNK(status.st_mode)) {
      if (!OwnerIsTrusted(status)) RefuseOwner(status);
      if (status.st_nlink > 1) RefuseLinkedInASharedFolder(place.folder.get());
      if (++links > kMostLinks) Fail(ELOOP);
      std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
      const long size =
          ReadLinkAt(found, place.folder.get(), name.c_str(), target.data(), target.size());
      if (size < 0) Fail(errno);
      if (static_cast<std::size_t>(size) >= target.size()) Fail(ELOOP);  // changed meanwhile
      target.resize(static_cast<std::size_t>(size));
      if (target.empty()) Fail(ENOENT);
      if (target[0] == '/') place.folder = OpenFolder(AT_FDCWD, "/");
      PutInFront(target, pending);
      continue;
    }
    if (last && !makeFolders) {
      place.name = std::move(name);
      place.node = std::move(node);
      place.status = status;
      return place;
    }
    if (!S_ISDIR(status.st_mode)) Fail(ENOTDIR);
    const bool byName = !node.fd.valid();
    Descriptor folder(byName ? OpenFolderAt(place.folder.get(), name.c_str()) : node.fd.Release());
    if (!folder.valid()) Fail(errno);
    if (byName) {  // opened by name: still the folder that was found
      struct stat opened {};
      if (fstat(folder.get(), &opened) != 0) Fail(errno);
      if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) Fail(EAGAIN);
    }
    place.folder = std::move(folder);
  }
  return place;
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int Descriptor::Release() { return std::exchange(fd_, -1); }

int Descriptor::Reset() {
  if (fd_ < 0) return 0;
  return close(std::exchange(fd_, -1));
}

Place FindPlace(const std::string& path) {
  Place place = Walk(path, false);
  if (place.name.empty()) Fail(EISDIR);  // the path ends in a folder
  return place;
}

Descriptor MakeFolders(const std::string& path) { return std::move(Walk(path, true).folder); }

bool OwnerIsTrusted(const struct stat& status) {
  return status.st_uid == geteuid() || status.st_uid == 0;
}

void RefuseOwner(const struct stat& status) {
  const char* what = S_ISLNK(status.st_mode)    ? "a symbolic link"
                     : S_ISFIFO(status.st_mode) ? "a FIFO"
                                                : "a device";
  FileError refused = SystemFileError(FileAction::kCreate, EACCES);
  refused.reason.append(" (").append(what).append(" owned by another user)");
  throw refused;
}

}  // namespace quolvex
