// Known lines that the target engine spells differently. Tested against the
// whole pending line after every append.
#pragma once

#include <cstddef>

#include "text_buffer.h"

namespace quolvex {

// Replaces the line that starts at `start` in `buffer` (and runs to its end)
// by the first rewrite whose signature the line begins with.
void ApplyLineRewrites(TextBuffer& buffer, std::size_t start);

}  // namespace quolvex
