// How the output's chunks and the input's refills grow over a run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quolvex {

constexpr std::size_t kLeastStepBytes = std::size_t{64} << 10;

// A small scenario touches few pages, and a large one goes in few calls:
// the next step is a quarter of what has gone before, at least
// kLeastStepBytes (or `most` if that is less) and at most `most`.
constexpr std::size_t NextStep(std::uint64_t before, std::size_t most) {
  const std::size_t least = std::min(kLeastStepBytes, most);
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(before / 4, least, most));
}

}  // namespace quolvex
