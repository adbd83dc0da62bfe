#include "cli/scenario_file.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

namespace quolvex {

std::optional<LoadedFile> LoadWholeFile(const std::filesystem::path& path,
                                        std::size_t (*headroom)(std::size_t size)) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Offsets into the image are signed 32-bit.
  constexpr std::size_t kLargestImage = std::numeric_limits<std::int32_t>::max();
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::string bytes;
  std::size_t room = 0;
  try {
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kLargestImage) return std::nullopt;
    // The size the file reports is read in one go, straight into place.
    // Reading on to the end whatever the size said reads a file that is
    // still growing, or a device without a size, whole all the same.
    std::size_t want = !ec && size > 0 ? static_cast<std::size_t>(size) : kChunk;
    room = headroom(!ec ? static_cast<std::size_t>(size) : 0);
    bytes.reserve(room + want);
    bytes.resize(room);
    for (;;) {
      const std::size_t had = bytes.size();
      bytes.resize(had + want);
      in.read(&bytes[had], static_cast<std::streamsize>(want));
      bytes.resize(had + static_cast<std::size_t>(in.gcount()));
      if (bytes.size() - room > kLargestImage) return std::nullopt;
      if (!in || in.peek() == std::ifstream::traits_type::eof()) break;
      want = kChunk;
    }
  } catch (const std::exception&) {  // std::bad_alloc, std::length_error
    return std::nullopt;
  }
  if (in.bad() || !in.eof()) return std::nullopt;
  return LoadedFile{std::move(bytes), room};
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

OutputFile::OutputFile(const std::filesystem::path& path)
    : stream_(path, std::ios::binary | std::ios::trunc) {}

bool OutputFile::is_open() const { return stream_.is_open(); }

bool OutputFile::WriteAndClose(std::string_view bytes) {
  stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream_.close();
  return !stream_.fail();
}

}  // namespace quolvex
