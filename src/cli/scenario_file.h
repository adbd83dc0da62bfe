// Loading the scenario, and telling whether two paths name one file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace quolvex {

// A file's bytes, in memory that is not zero-filled before they are read.
struct LoadedFile {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::string_view view() const { return {bytes.get(), size}; }
};

// The whole file, or nothing when it cannot be opened or read completely
// (a folder, a read error, a size that cannot be held).
std::optional<LoadedFile> LoadWholeFile(const std::filesystem::path& path);

// True when both paths name one existing file, however they are spelled.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quolvex
