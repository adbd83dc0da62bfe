/*
 * Loops over a PartWriter, moving pointer, offset and remaining size on together by each count
 * written; an empty buffer returns 0 without a call.
 */
#include "cli/platform/write_all.h"

#include <cerrno>

namespace quolvex {

int WriteAll(PartWriter& writer, const char* bytes, std::size_t size, std::uint64_t offset) {
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;  // what every system takes
  while (size > 0) {
    const std::size_t part = size < kMostAtOnce ? size : kMostAtOnce;
    int error = 0;
    const std::int64_t written = writer.WritePart(bytes, part, offset, error);
    if (written < 0) {
      if (error == EINTR) continue;
      // An `error` left at 0 becomes EIO, since 0 would mean success.
      return error != 0 ? error : EIO;
    }
    if (written == 0) return ENOSPC;
    bytes += written;
    offset += static_cast<std::uint64_t>(written);
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace quolvex
