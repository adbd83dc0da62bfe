// The plain conversion, character by character, and the choice between it
// and the SSSE3 one (char_conversion_ssse3.cpp).
#include "core/reader/char_conversion.h"

#include <algorithm>
#include <cstdint>

#include "core/reader/char_tables.h"

namespace quolvex {
namespace {

using namespace char_tables;

// The name that the placeholder at `s`, of the `left` bytes from `s` on,
// stands for, or null when there is none. Each byte is looked at only when
// the ones before it matched, as with a zero-terminated text.
const char* NameAt(const std::uint8_t* s, std::size_t left) {
  if (left < kNameBytes || s[0] != kAsteriskLead || s[1] != kAsteriskSecond || s[2] != kNameLead ||
      s[3] < kGivenNameByte) {
    return nullptr;
  }
  return s[3] == kGivenNameByte ? kGivenName : kSurname;
}

// The text, character by character: a leading bracket pair dropped, each
// placeholder replaced by its name, and each hiragana that is a whole
// character at an even offset of the text so copied (the two-byte grid)
// becomes its katakana; a lead byte that ends the text is copied alone.
// Returns the end of what it wrote.
char* ConvertCharacters(std::string_view source, char* out) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  const std::size_t size = source.size();
  std::size_t at = StartsWithBracketPair(source) ? kBracketPair.size() : 0;
  std::size_t copied = 0;  // the text's length so far, names in, no character converted
  while (at < size) {
    if (!IsGridLeadByte(s[at]) || at + 1 == size) {
      *out++ = static_cast<char>(s[at++]);
      ++copied;
    } else if (const char* name = NameAt(s + at, size - at)) {
      out = std::copy(name, name + kNameBytes, out);
      at += kNameBytes;
      copied += kNameBytes;
    } else {
      const std::uint8_t katakana =
          copied % 2 == 0 && s[at] == kHiraganaLead ? kKatakanaOf[s[at + 1]] : 0;
      if (katakana != 0) {
        *out++ = static_cast<char>(katakana);
      } else {
        *out++ = static_cast<char>(s[at]);
        *out++ = static_cast<char>(s[at + 1]);
      }
      at += 2;
      copied += 2;
    }
  }
  return out;
}

// Chosen once, when the program starts.
const bool kUseSsse3 = HasSsse3();
const auto kConvertText = kUseSsse3 ? ConvertTextSsse3 : ConvertTextPlain;

}  // namespace

const ConvertCStringFunction kChosenConvertCString =
    kUseSsse3 ? ConvertCStringSsse3 : ConvertCStringPlain;

char* ConvertTextPlain(std::string_view source, char* out) {
  return ConvertCharacters(source, out);
}

ConvertedCString ConvertCStringPlain(std::string_view rest, char* out) {
  const std::size_t length = rest.find('\0');
  if (length == std::string_view::npos) return {kNoTerminator, out};
  return {length, ConvertTextPlain(rest.substr(0, length), out)};
}

char* ConvertText(std::string_view source, char* out) {
  // Text without a byte of 0x80 or more, such as a variable's name, has
  // nothing to convert; other text shows it within a byte or two.
  const auto plain = std::find_if(source.begin(), source.end(),
                                  [](char b) { return static_cast<std::uint8_t>(b) >= 0x80; });
  if (plain == source.end()) return std::copy(source.begin(), source.end(), out);
  return kConvertText(source, out);
}

}  // namespace quolvex
