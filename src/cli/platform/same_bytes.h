// Comparing two files byte for byte, through each system's reads: the
// output that is complete against the file it would replace.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quolvex {

// One system read of at most `size` bytes at `offset`.
class PartReader {
 public:
  // The count read (0 at the end), or -1 when the read failed.
  virtual std::int64_t ReadPart(char* into, std::size_t size, std::uint64_t offset) = 0;

 protected:
  ~PartReader() = default;
};

// True when `first` and `second` both hold exactly `size` bytes, the same.
// A read that fails, or that ends early or late, is a difference.
bool SameBytes(PartReader& first, PartReader& second, std::uint64_t size);

}  // namespace quolvex
