// The 46 plain hiragana and the half-width katakana that each becomes, as
// the target character set lists them, decoded from their characters:
// hiragana U+3041 to U+3093 are Shift_JIS 82 9F to 82 F1, and half-width
// katakana U+FF61 to U+FF9F are Shift_JIS A1 to DF. Shared by the tests of
// the character conversion and the benchmark's reference conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quolvex::testing {

constexpr const char kHiraganaTable[] =
    u8"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055\u3057\u3059\u305B\u305D"
    u8"\u305F\u3061\u3064\u3066\u3068\u306A\u306B\u306C\u306D\u306E\u306F\u3072\u3075\u3078\u307B"
    u8"\u307E\u307F\u3080\u3081\u3082\u3084\u3086\u3088\u3089\u308A\u308B\u308C\u308D\u308F\u3092"
    u8"\u3093";
constexpr const char kKatakanaTable[] =
    u8"\uFF71\uFF72\uFF73\uFF74\uFF75\uFF76\uFF77\uFF78\uFF79\uFF7A\uFF7B\uFF7C\uFF7D\uFF7E\uFF7F"
    u8"\uFF80\uFF81\uFF82\uFF83\uFF84\uFF85\uFF86\uFF87\uFF88\uFF89\uFF8A\uFF8B\uFF8C\uFF8D\uFF8E"
    u8"\uFF8F\uFF90\uFF91\uFF92\uFF93\uFF94\uFF95\uFF96\uFF97\uFF98\uFF99\uFF9A\uFF9B\uFF9C\uFF66"
    u8"\uFF9D";

// Three-byte UTF-8 sequences only, which is all the tables hold.
inline std::vector<std::uint32_t> CodePoints(const char* utf8) {
  std::vector<std::uint32_t> points;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    points.push_back(((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
    p += 3;
  }
  return points;
}

// The Shift_JIS bytes of a character of the two tables' ranges; empty for
// any other character.
inline std::string ShiftJisOf(std::uint32_t point) {
  if (point >= 0x3041 && point <= 0x3093) {
    return {'\x82', static_cast<char>(0x9F + point - 0x3041)};
  }
  if (point >= 0xFF61 && point <= 0xFF9F) return {static_cast<char>(0xA1 + point - 0xFF61)};
  return "";
}

}  // namespace quolvex::testing
