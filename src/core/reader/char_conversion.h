// Conversion of one piece of Shift_JIS scenario text to the target engine's
// character set: the two name placeholders become a fixed name, an empty
// bracket pair at the very start is dropped, and plain hiragana standing on
// the piece's two-byte grid become half-width katakana.
#pragma once

#include <cstddef>
#include <string_view>

namespace quolvex {

// The most bytes that converting `size` bytes of text can give: a name
// replaces four bytes by four and a hiragana pair becomes one byte.
constexpr std::size_t MostConvertedBytes(std::size_t size) { return size; }

// How many bytes past MostConvertedBytes a conversion may write: the SSSE3
// code writes up to twenty bytes from where its last block's text starts
// (the block's sixteen and a name's four), and that block holds a byte of
// the text at least. What it leaves there is not part of the result.
constexpr std::size_t kConversionSlack = 19;

// Writes the converted `source` at `out`, which has room for
// MostConvertedBytes(source.size()) + kConversionSlack bytes; returns the
// end of what it wrote.
char* ConvertText(std::string_view source, char* out);

// What ConvertedCString::length is when `rest` holds no 0x00.
constexpr std::size_t kNoTerminator = std::string_view::npos;

struct ConvertedCString {
  std::size_t length;  // of the text without its 0x00, or kNoTerminator
  char* end;           // of what was written
};

// The implementation that ConvertCString calls, chosen once by the
// processor when the program starts.
using ConvertCStringFunction = ConvertedCString (*)(std::string_view rest, char* out);
extern const ConvertCStringFunction kChosenConvertCString;

// Converts the text that `rest` begins with, up to its first 0x00, into
// `out`, which has room for MostConvertedBytes(rest.size()) +
// kConversionSlack bytes. Reads nothing outside `rest`. When `rest` holds
// no 0x00 the length is kNoTerminator and what `out` holds is unspecified.
// Inline, so that a literal's read calls the implementation directly.
inline ConvertedCString ConvertCString(std::string_view rest, char* out) {
  return kChosenConvertCString(rest, out);
}

// The two implementations that the functions above choose between, once,
// by the processor. The plain one runs anywhere and is the reference the
// tests hold the other to. Call the Ssse3 ones only where HasSsse3(), which
// is false where they are not compiled in.
char* ConvertTextPlain(std::string_view source, char* out);
ConvertedCString ConvertCStringPlain(std::string_view rest, char* out);
char* ConvertTextSsse3(std::string_view source, char* out);
ConvertedCString ConvertCStringSsse3(std::string_view rest, char* out);
bool HasSsse3();

}  // namespace quolvex
