/*
 * Forwards each read and folds only the bytes actually returned into the hash and count, ignoring
 * the buffer's unused tail.
 */
#include "cli/listing/pass_fingerprint.h"

namespace quolvex {

std::size_t FingerprintedSource::Read(std::uint8_t* into, std::size_t count) {
  const std::size_t got = source_.Read(into, count);
  std::uint64_t hash = hash_;
  for (std::size_t k = 0; k < got; ++k) hash = (hash ^ into[k]) * 0x100000001b3u;
  hash_ = hash;
  bytes_ += got;
  return got;
}

}  // namespace quolvex
