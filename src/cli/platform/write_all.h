// Writing a whole buffer through a system's write call, which may write
// less than it was given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quolvex {

// One system write of at most `size` bytes at `offset` (or where the file
// is, for a writer that does not place its writes).
class PartWriter {
 public:
  // The count written, or -1 with the error in `error`.
  virtual std::int64_t WritePart(const char* bytes, std::size_t size, std::uint64_t offset,
                                 int& error) = 0;

 protected:
  ~PartWriter() = default;
};

// Writes all `size` bytes, from `offset` on, part after part: a short
// write goes on from where it stopped, an interrupted one (EINTR) is
// tried again, and one that writes nothing is a full disk (ENOSPC).
// Returns 0, or the error of the write that failed.
int WriteAll(PartWriter& writer, const char* bytes, std::size_t size, std::uint64_t offset);

}  // namespace quolvex
