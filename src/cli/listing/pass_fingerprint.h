// The listing reads a regular file twice; a file that changes between the
// passes would list rows whose jumps point into another file. Each pass's
// source is read through a fingerprint of the bytes it gave, and the two
// are compared at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quolvex/convert.h"

namespace quolvex {

class FingerprintedSource final : public ScenarioSource {
 public:
  explicit FingerprintedSource(ScenarioSource& source) : source_(source) {}

  std::int64_t Size() const override { return source_.Size(); }
  std::size_t Read(std::uint8_t* into, std::size_t count) override;

  // Whether both passes were given the same bytes (by size and a 64-bit
  // FNV-1a hash: a change slips through only by a hash collision).
  bool SameBytesAs(const FingerprintedSource& other) const {
    return Size() == other.Size() && bytes_ == other.bytes_ && hash_ == other.hash_;
  }

 private:
  ScenarioSource& source_;
  std::uint64_t bytes_ = 0;
  std::uint64_t hash_ = 0xcbf29ce484222325u;
};

}  // namespace quolvex
