// Known lines that the target engine spells differently. Tested against the
// whole pending line after every append.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/output/text_buffer.h"

namespace quolvex {

// The beginning of a line that the rewrites and the sequence filters may
// read, at most: a line longer than an output chunk is handed on before it
// is committed, and only these first bytes of it stay in memory (checked
// where the rewrites and the filters are).
constexpr std::size_t kLineHeadBytes = 256;

// Replaces a line that begins with "img" by its rewrite, if it has one.
void RewriteImageLine(TextBuffer& buffer, std::size_t start);

// What every rewrite's signature begins with (checked where the rewrites
// are).
constexpr std::string_view kRewritePrefix = "img";

// Replaces the line that starts at `start` in `buffer` (and runs to its end)
// by the first rewrite whose signature the line begins with. Most lines do
// not begin with the prefix that all signatures share and are turned away
// here, inline.
inline void ApplyLineRewrites(TextBuffer& buffer, std::size_t start) {
  if (buffer.size() - start >= kRewritePrefix.size() &&
      std::memcmp(&buffer[start], kRewritePrefix.data(), kRewritePrefix.size()) == 0) {
    RewriteImageLine(buffer, start);
  }
}

}  // namespace quolvex
