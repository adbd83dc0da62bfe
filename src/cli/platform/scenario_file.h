// Opening or loading the scenario.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/platform/file_error.h"
#include "quolvex/convert.h"

namespace quolvex {

// Frees the memory that a file was loaded into.
struct ReleaseImage {
  void operator()(char* bytes) const;
};

// A file's bytes, in memory that is not zero-filled before they are read.
struct LoadedFile {
  std::unique_ptr<char[], ReleaseImage> bytes;
  std::size_t size = 0;
  std::string_view view() const { return {bytes.get(), size}; }
};

// Loads the whole file. Throws FileError (kRead) with the system's reason
// ("No such file or directory"), or "is a folder", "larger than 2 GiB",
// "out of memory".
LoadedFile LoadWholeFile(const std::filesystem::path& path);

struct CloseFile {
  void operator()(std::FILE* file) const;
};

// The scenario to convert, opened first and read only once its output has
// been checked (Load). A regular file is read as the conversion goes, and
// holds the bytes its size said when it was opened; a pipe or a device has
// no size to go by, and is loaded whole by Load. Every failure throws
// FileError (kRead): the system's reason, or the program's own ("the file
// was shortened while it was read").
class ScenarioFile {
 public:
  // Opens the file without reading it; a missing file, a folder or a
  // regular file of 2 GiB or more is refused as LoadWholeFile refuses it.
  static ScenarioFile Open(const std::filesystem::path& path);

  // The source to convert from: a pipe or a device is read whole here.
  ScenarioSource& Load();
  // After Load, the bytes of a file that was read whole; nothing for one
  // that is read as the conversion goes.
  std::optional<std::string_view> LoadedBytes() const;

 private:
  std::unique_ptr<std::FILE, CloseFile> file_;
  std::int64_t size_ = -1;  // -1: not known until the file is read whole
  std::unique_ptr<ScenarioSource> source_;
  std::optional<std::string_view> loaded_;
};

}  // namespace quolvex
