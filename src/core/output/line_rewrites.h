// Known lines that the target engine spells differently. Tested against the
// whole pending line after every append.
#pragma once

#include <cstddef>
#include <string_view>

#include "text_buffer.h"

namespace quolvex {

// Replaces a line that begins with "img" by its rewrite, if it has one.
void RewriteImageLine(TextBuffer& buffer, std::size_t start);

// Replaces the line that starts at `start` in `buffer` (and runs to its end)
// by the first rewrite whose signature the line begins with. Every
// signature begins with "img", so most lines are turned away here, inline.
inline void ApplyLineRewrites(TextBuffer& buffer, std::size_t start) {
  const std::string_view line = buffer.view().substr(start);
  if (line.size() >= 3 && line[0] == 'i' && line[1] == 'm' && line[2] == 'g') {
    RewriteImageLine(buffer, start);
  }
}

}  // namespace quolvex
