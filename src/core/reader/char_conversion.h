// Conversion of one piece of Shift_JIS scenario text to the target engine's
// character set: the two name placeholders become a fixed name, an empty
// bracket pair at the very start is dropped, and plain hiragana standing on
// the piece's two-byte grid become half-width katakana.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/output/text_buffer.h"

namespace quolvex {

// Appends the converted `source` to `dest`.
void AppendConvertedText(TextBuffer& dest, std::string_view source);

// What AppendConvertedCString returns when `rest` holds no 0x00.
constexpr std::size_t kNoTerminator = std::string_view::npos;

// Appends the converted text that `rest` begins with, up to its first 0x00,
// and returns the text's length without the 0x00; one pass finds the 0x00
// and converts. Reads nothing outside `rest`. When `rest` holds no 0x00 it
// returns kNoTerminator and `dest` holds an unspecified conversion of it.
std::size_t AppendConvertedCString(TextBuffer& dest, std::string_view rest);

// The implementations that AppendConvertedText chooses between, once, by
// the processor: eight-byte blocks in portable code, and sixteen-byte blocks
// with SSSE3 on x86. Each converts any text, plain or not. Call
// the Ssse3 functions only where HasSsse3(); where SSSE3 is not compiled
// in, HasSsse3() is false and they are the portable code.
void AppendConvertedTextPortable(TextBuffer& dest, std::string_view source);
void AppendConvertedTextSsse3(TextBuffer& dest, std::string_view source);
std::size_t AppendConvertedCStringPortable(TextBuffer& dest, std::string_view rest);
std::size_t AppendConvertedCStringSsse3(TextBuffer& dest, std::string_view rest);
bool HasSsse3();

}  // namespace quolvex
