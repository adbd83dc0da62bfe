// Opening or loading the scenario, and telling whether two paths name one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The whole file, or why it cannot be opened or read completely.
struct LoadOutcome {
  std::optional<LoadedFile> file;
  // Without a file: the system's reason ("No such file or directory"), or
  // "is a folder", "larger than 2 GiB", "out of memory".
  std::string failure;
};

// Loads the whole file.
LoadOutcome LoadWholeFile(const std::filesystem::path& path);

// A read that failed while the conversion was going on.
struct InputFileError {
  std::string reason;  // the system's reason, or "the file was shortened while it was read"
};

struct CloseFile {
  void operator()(std::FILE* file) const;
};

// The scenario to convert, opened first and read only once its output has
// been checked (Load). A regular file is read as the conversion goes, and
// holds the bytes its size said when it was opened; a pipe or a device has
// no size to go by, and is loaded whole by Load. Its reads throw
// InputFileError.
class ScenarioFile {
 public:
  // Opens the file without reading it. A failure (a missing file, a folder,
  // a regular file of 2 GiB or more) is failure(), as LoadOutcome's.
  static ScenarioFile Open(const std::filesystem::path& path);

  bool opened() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }
  // The source to convert from: a pipe or a device is read whole here.
  // Null, with failure(), when that fails.
  ScenarioSource* Load();

 private:
  std::unique_ptr<std::FILE, CloseFile> file_;
  std::int64_t size_ = -1;  // -1: not known until the file is read whole
  std::unique_ptr<ScenarioSource> source_;
  std::string failure_;
};

// True when both paths name one existing file, however they are spelled.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quolvex
