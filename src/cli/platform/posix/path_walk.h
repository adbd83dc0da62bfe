// Finding a path's last component one component at a time, each folder
// held open and the next looked up relative to it, so that nothing can be
// swapped between a check and the use. Symbolic links are followed here,
// not by the system: one owned by the user running or by root is followed
// (its target is then the one acted on, and the link stays), one owned by
// any other user is refused, and so is one with a second hard link in a
// folder that others may write. Those refusals are what make a run as root
// safe in a shared folder such as /tmp, where anyone may plant a link, or
// hard-link root's own.
#pragma once

#include <sys/stat.h>

#include <string>

#include "cli/platform/file_error.h"

namespace quolvex {

// An open file descriptor, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release();
  // Closes the descriptor; the close's own result (0 or -1 with errno).
  int Reset();

 private:
  int fd_ = -1;
};

// The node that a name was found to be: on Linux a descriptor of it that
// does not open it (O_PATH), elsewhere none (system_extensions.h).
struct FoundNode {
  bool found = false;
  Descriptor fd;
  bool valid() const { return found; }
  int get() const { return fd.get(); }
};

// Where a path leads: the folder that holds its last component, and that
// component. When it exists, `node` is valid and `status` describes it;
// it is never a symbolic link.
struct Place {
  Descriptor folder;
  std::string name;
  FoundNode node;  // not valid when nothing has that name yet
  struct stat status {};
};

// Follows `path` to its last component (links included, the last one too,
// so that a dangling link leads to the name that it gives). Throws
// FileError (kCreate) for a link that is refused,
// a loop of links, a component that is missing or not a folder.
Place FindPlace(const std::string& path);

// Makes `path` and its missing parents as folders, by the same rule, and
// returns the last one. Throws FileError as FindPlace does.
Descriptor MakeFolders(const std::string& path);

// True when a link, FIFO or device with this owner may be followed or
// opened: it is the user running's, or root's.
bool OwnerIsTrusted(const struct stat& status);

// The reason "Permission denied (... owned by another user)" for a node
// that OwnerIsTrusted refuses.
[[noreturn]] void RefuseOwner(const struct stat& status);

}  // namespace quolvex
