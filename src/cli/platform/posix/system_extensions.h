// The calls that Linux offers beyond POSIX, each with its portable
// equivalent: linux/system_extensions.cpp defines them with O_PATH, statx,
// O_TMPFILE, fstatfs and /proc, posix/portable_extensions.cpp with POSIX
// alone. The build picks one (QUOLVEX_PORTABLE_POSIX).
#pragma once

#include <sys/stat.h>

#include <cstddef>

#include "cli/platform/posix/file_calls.h"

namespace quolvex {

// Opens the folder `name` in `folder` without following a link, to look
// names up in: -1 with errno when it cannot. On Linux it needs no read
// permission (O_PATH); elsewhere O_SEARCH where there is one, else read
// permission.
int OpenFolderAt(int folder, const char* name);

// A name looked up in a folder without following a link: its status, and
// on Linux a descriptor of the node itself (O_PATH), -1 elsewhere.
struct NodeStatus {
  int fd = -1;
  struct stat status {};
};
// Looks `name` up in `folder`: 0, or the errno of the failure. The caller
// closes `found.fd`.
int LookUpNode(int folder, const char* name, NodeStatus& found);
// Reads the link that LookUpNode found as `name` in `folder`: the length,
// or -1 with errno (EAGAIN: another node has taken the name since).
long ReadLinkAt(const NodeStatus& link, int folder, const char* name, char* into, std::size_t size);

// Whether the file `fd` (a folder, or LookUpNode's node) is immutable or
// append-only, so that a rename over it fails. False where that cannot be
// known before the rename (no statx).
bool IsImmutableOrAppendOnly(int fd);

// The longest name that the folder's file system allows.
std::size_t LongestName(int folder);

// Whether files may be made without a name and named at the end here.
bool UnnamedFilesWork();
// Opens a file without a name in `folder` for reading and writing, mode
// 0666 less the umask: -1 with errno when it cannot (EOPNOTSUPP where the
// file system or the build has no such files).
int OpenUnnamed(const FileCalls& calls, int folder);
// Gives the unnamed file `fd` the name `name` in `folder`: false with errno
// when it cannot (EEXIST: the name is taken).
bool LinkUnnamed(const FileCalls& calls, int fd, int folder, const char* name);

}  // namespace quolvex
