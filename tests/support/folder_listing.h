// What a folder holds: its names, or every entry below it with its type,
// mode, size, bytes and (when asked) modification time, for comparing what
// two runs left or telling a stray file.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace quolvex::testing {

// The names in `dir`, sorted (not below it).
inline std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct EntryState {
  char type = '?';          // 'f' regular file, 'd' folder, 'l' symbolic link, 'p' FIFO, '?' other
  unsigned mode = 0;        // the permission bits
  std::uintmax_t size = 0;  // of a regular file
  std::string bytes;        // a regular file's contents (when listed); a link's target
  std::int64_t modifiedNs = 0;  // only when listed with times

  friend bool operator==(const EntryState& a, const EntryState& b) {
    return std::tie(a.type, a.mode, a.size, a.bytes, a.modifiedNs) ==
           std::tie(b.type, b.mode, b.size, b.bytes, b.modifiedNs);
  }
  friend bool operator!=(const EntryState& a, const EntryState& b) { return !(a == b); }
  friend std::ostream& operator<<(std::ostream& out, const EntryState& e) {
    out << e.type << " " << std::oct << e.mode << std::dec << " " << e.size << " bytes";
    if (e.modifiedNs != 0) out << " modified " << e.modifiedNs;
    if (e.bytes.size() <= 80) out << " \"" << e.bytes << "\"";
    return out;
  }
};

// Every entry below `dir`, by its path relative to `dir`.
using FolderListing = std::map<std::string, EntryState>;

struct ListingOptions {
  bool bytes = true;   // a regular file's contents
  bool times = false;  // the modification times
};

inline FolderListing ListFolder(const std::filesystem::path& dir, ListingOptions options = {}) {
  FolderListing listing;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(dir)) {
    struct stat info {};
    if (lstat(entry.path().c_str(), &info) != 0) continue;  // gone meanwhile
    EntryState& state = listing[std::filesystem::relative(entry.path(), dir).string()];
    state.mode = info.st_mode & 07777;
    if (S_ISREG(info.st_mode)) {
      state.type = 'f';
      state.size = static_cast<std::uintmax_t>(info.st_size);
      if (options.bytes) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        state.bytes = bytes.str();
      }
    } else if (S_ISDIR(info.st_mode)) {
      state.type = 'd';
    } else if (S_ISLNK(info.st_mode)) {
      state.type = 'l';
      state.bytes = std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISFIFO(info.st_mode)) {
      state.type = 'p';
    }
    if (options.times) {
      state.modifiedNs =
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
  }
  return listing;
}

}  // namespace quolvex::testing
