// The converter's only contact with the file system, used by main alone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace quolvex {

// A file's bytes behind free room: `bytes` holds `start` bytes of room,
// then the file.
struct LoadedFile {
  std::string bytes;
  std::size_t start = 0;
};

// The whole file, or why it cannot be opened or read completely.
struct LoadOutcome {
  std::optional<LoadedFile> file;
  // Without a file: the system's reason ("No such file or directory"), or
  // "is a folder", "2 GiB or larger", "out of memory".
  std::string failure;
};

// Loads the whole file. Its bytes follow `headroom(size)` bytes of room,
// `size` being the size the file reports.
LoadOutcome LoadWholeFile(const std::filesystem::path& path,
                          std::size_t (*headroom)(std::size_t size));

// True when both paths name one existing file, however they are spelled.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The output script: created or truncated when opened, written once at the
// end. Every failure (open, write, close) is reported, never hidden.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  bool is_open() const;
  // Writes `bytes` and closes the file; false if any of it failed.
  bool WriteAndClose(std::string_view bytes);

 private:
  std::ofstream stream_;
};

}  // namespace quolvex
