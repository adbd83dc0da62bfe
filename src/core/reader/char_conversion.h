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

// The implementations that AppendConvertedText chooses between, once, by
// the processor: eight-byte blocks in portable code, and sixteen-byte blocks
// with SSSE3 on x86. Each converts any text, plain or not. Call
// AppendConvertedTextSsse3 only where HasSsse3(); where SSSE3 is not
// compiled in, HasSsse3() is false and it is the portable code.
void AppendConvertedTextPortable(TextBuffer& dest, std::string_view source);
void AppendConvertedTextSsse3(TextBuffer& dest, std::string_view source);
bool HasSsse3();

}  // namespace quolvex
