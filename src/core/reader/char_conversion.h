// Conversion of one piece of Shift_JIS scenario text to the target engine's
// character set: the two name placeholders become a fixed name, an empty
// bracket pair at the very start is dropped, and plain hiragana standing on
// the piece's two-byte grid become half-width katakana.
#pragma once

#include <string_view>

#include "core/output/text_buffer.h"

namespace quolvex {

// Appends the converted `source` to `dest`.
void AppendConvertedText(TextBuffer& dest, std::string_view source);

}  // namespace quolvex
