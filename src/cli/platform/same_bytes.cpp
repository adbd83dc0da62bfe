/*
 * Compares two files chunk by chunk at the same offsets, in one buffer split into halves, and
 * stops at the first difference or failed read. Short reads are continued until the chunk is full.
 */
#include "cli/platform/same_bytes.h"

#include <cstring>
#include <memory>

namespace quolvex {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

// Fills `into` with `size` bytes at `offset`: false when the file fails or
// ends first.
bool ReadFully(PartReader& reader, char* into, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const std::int64_t got = reader.ReadPart(into, size, offset);
    // Zero must end the loop as well: it would leave `size` unchanged and repeat forever.
    if (got <= 0) return false;
    into += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool SameBytes(PartReader& first, PartReader& second, std::uint64_t size) {
  const std::unique_ptr<char[]> buffers(new char[2 * kChunk]);
  char* const a = buffers.get();
  char* const b = a + kChunk;
  // A size of 70000 gives parts of 65536 and 4464 bytes; size 0 goes straight to the end check.
  for (std::uint64_t offset = 0; offset < size;) {
    const std::size_t part =
        size - offset < kChunk ? static_cast<std::size_t>(size - offset) : kChunk;
    if (!ReadFully(first, a, part, offset) || !ReadFully(second, b, part, offset)) return false;
    if (std::memcmp(a, b, part) != 0) return false;
    offset += part;
  }
  char extra = 0;  // neither goes on past `size`
  return first.ReadPart(&extra, 1, size) == 0 && second.ReadPart(&extra, 1, size) == 0;
}

}  // namespace quolvex
