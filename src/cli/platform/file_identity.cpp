/*
 * Decides whether two paths mean one file, and folds names to one case. SameFile asks
 * CompareExistingFiles first and compares identity texts only when neither path exists. FoldedCase
 * decodes letters of up to three bytes, shifts capitals by a table of ranges and encodes them
 * again.
 */
#include "cli/platform/file_identity.h"

#include <cstdint>

namespace quolvex {
namespace {

// The capital letters of a block and what is added to give the small one.
struct CaseRange {
  char32_t first;
  char32_t last;
  char32_t toSmall;
};
// The ranges skip code points that are not capitals: 0xd7, between the second and third, is the
// multiplication sign.
constexpr CaseRange kCapitals[] = {
    {0x41, 0x5a, 0x20},   {0xc0, 0xd6, 0x20},   {0xd8, 0xde, 0x20},   {0x391, 0x3a1, 0x20},
    {0x3a3, 0x3ab, 0x20}, {0x400, 0x40f, 0x50}, {0x410, 0x42f, 0x20}, {0xff21, 0xff3a, 0x20},
};

char32_t Folded(char32_t ch) {
  for (const CaseRange& range : kCapitals) {
    if (ch >= range.first && ch <= range.last) return ch + range.toSmall;
  }
  return ch;
}

// The UTF-8 sequence at `at` of `length` bytes (2 or 3), or 0 when it is
// not one.
char32_t Decoded(std::string_view text, std::size_t at, std::size_t length) {
  if (at + length > text.size()) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[at + k]); };
  // The lead byte gives five bits or four, each later byte six: 0xc3 0x89 gives (0x03 << 6) | 0x09
  // = 0xc9, which folds to 0xe9 and is written as 0xc3 0xa9.
  char32_t ch = byte(0) & (length == 2 ? 0x1f : 0x0f);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xc0) != 0x80) return 0;
    ch = (ch << 6) | (byte(k) & 0x3f);
  }
  return ch;
}

// Three bytes are enough: Decoded yields at most 16 bits, and no folded capital goes beyond
// 0xff5a.
void Append(std::string& text, char32_t ch) {
  if (ch < 0x80) {
    text.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    text.push_back(static_cast<char>(0xc0 | (ch >> 6)));
    text.push_back(static_cast<char>(0x80 | (ch & 0x3f)));
  } else {
    text.push_back(static_cast<char>(0xe0 | (ch >> 12)));
    text.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3f)));
    text.push_back(static_cast<char>(0x80 | (ch & 0x3f)));
  }
}

}  // namespace

std::string FoldedCase(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[at]);
    if (lead < 0x80) {
      folded.push_back(static_cast<char>(Folded(lead)));
      ++at;
      continue;
    }
    // A letter of two or three bytes is folded; any other byte is kept.
    const std::size_t length = (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : 0;
    const char32_t ch = length != 0 ? Decoded(utf8, at, length) : 0;
    // Only one byte is passed over, so the byte after a broken lead is still examined as a
    // possible start of a letter.
    if (ch == 0) {
      folded.push_back(utf8[at]);
      ++at;
      continue;
    }
    Append(folded, Folded(ch));
    at += length;
  }
  return folded;
}

std::string FileIdentity(const std::string& path) { return IdentityOf(path).file; }

bool SameFile(const std::string& a, const std::string& b) {
  switch (CompareExistingFiles(a, b)) {
    case Existing::kSame:
      return true;
    case Existing::kDifferent:
      return false;
    case Existing::kNeither:
      break;
  }
  return FileIdentity(a) == FileIdentity(b);
}

}  // namespace quolvex
