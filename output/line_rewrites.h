// Known lines that the target engine spells differently. Tested against the
// whole pending line after every append.
#pragma once

#include <cstddef>
#include <string>

namespace quolvex {

// Replaces the line that starts at `start` in `buffer` (and runs to its end)
// by the first rewrite whose signature the line begins with.
void ApplyLineRewrites(std::string& buffer, std::size_t start);

}  // namespace quolvex
