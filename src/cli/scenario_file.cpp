#include "cli/scenario_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

namespace quolvex {

std::optional<LoadedFile> LoadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Offsets into the image are signed 32-bit.
  constexpr std::size_t kLargestImage = std::numeric_limits<std::int32_t>::max();
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  LoadedFile file;
  try {
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kLargestImage) return std::nullopt;
    // The size the file reports is read in one go, straight into place.
    // Reading on to the end whatever the size said reads a file that is
    // still growing, or a device without a size, whole all the same.
    std::size_t capacity = !ec && size > 0 ? static_cast<std::size_t>(size) : kChunk;
    file.bytes.reset(new char[capacity]);
    for (;;) {
      in.read(file.bytes.get() + file.size, static_cast<std::streamsize>(capacity - file.size));
      file.size += static_cast<std::size_t>(in.gcount());
      if (!in || in.peek() == std::ifstream::traits_type::eof()) break;
      if (capacity == kLargestImage) return std::nullopt;
      const std::size_t grown = capacity < kLargestImage - capacity ? 2 * capacity : kLargestImage;
      std::unique_ptr<char[]> larger(new char[grown]);
      std::memcpy(larger.get(), file.bytes.get(), file.size);
      file.bytes = std::move(larger);
      capacity = grown;
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (in.bad() || !in.eof()) return std::nullopt;
  return file;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace quolvex
