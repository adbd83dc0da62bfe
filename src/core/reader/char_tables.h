// The bytes that the character conversion looks for and the bytes it
// writes, shared by its two implementations.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quolvex::char_tables {

// The 46 plain hiragana (second bytes after 0x82) and their half-width
// katakana, entry for entry.
inline constexpr std::uint8_t kHiragana[46] = {
    0xA0, 0xA2, 0xA4, 0xA6, 0xA8,  // a i u e o
    0xA9, 0xAB, 0xAD, 0xAF, 0xB1,  // ka ki ku ke ko
    0xB3, 0xB5, 0xB7, 0xB9, 0xBB,  // sa shi su se so
    0xBD, 0xBF, 0xC2, 0xC4, 0xC6,  // ta chi tsu te to
    0xC8, 0xC9, 0xCA, 0xCB, 0xCC,  // na ni nu ne no
    0xCD, 0xD0, 0xD3, 0xD6, 0xD9,  // ha hi fu he ho
    0xDC, 0xDD, 0xDE, 0xDF, 0xE0,  // ma mi mu me mo
    0xE2, 0xE4, 0xE6,              // ya yu yo
    0xE7, 0xE8, 0xE9, 0xEA, 0xEB,  // ra ri ru re ro
    0xED, 0xF0, 0xF1,              // wa wo n
};

constexpr std::uint8_t KatakanaFor(int entry) {
  if (entry < 44) return static_cast<std::uint8_t>(0xB1 + entry);
  return entry == 44 ? 0xA6 : 0xDD;
}

// Indexed by the second byte of a character led by 0x82: its katakana, or 0.
inline constexpr std::array<std::uint8_t, 256> kKatakanaOf = [] {
  std::array<std::uint8_t, 256> table{};
  for (int entry = 0; entry < 46; ++entry) table[kHiragana[entry]] = KatakanaFor(entry);
  return table;
}();

// The byte that leads a hiragana. A name placeholder is the asterisk's two
// bytes, kNameLead, and a byte of kGivenNameByte (the given name) or more
// (the surname).
constexpr std::uint8_t kHiraganaLead = 0x82;
constexpr std::uint8_t kAsteriskLead = 0x81;
constexpr std::uint8_t kAsteriskSecond = 0x96;
constexpr std::uint8_t kNameLead = 0x82;
constexpr std::uint8_t kGivenNameByte = 0x60;

inline constexpr char kGivenName[] = "\x97\x53\x88\xEA";
inline constexpr char kSurname[] = "\x91\x8A\x91\xF2";
constexpr std::size_t kNameBytes = 4;

// The empty bracket pair, dropped from the very start of a text.
constexpr std::string_view kBracketPair = "\x81\x79\x81\x7A";

inline bool StartsWithBracketPair(std::string_view text) {
  return text.size() >= kBracketPair.size() &&
         std::memcmp(text.data(), kBracketPair.data(), kBracketPair.size()) == 0;
}

// 0x80 to 0x9F and 0xE0 to 0xFF lead a two-byte character of the grid
// that the conversion walks. The listing's escaping of the output reads
// characters by a narrower rule (0x81 to 0x9F and 0xE0 to 0xFC) on purpose:
// the two are not the same test.
constexpr bool IsGridLeadByte(std::uint8_t b) { return (b >= 0x80 && b < 0xA0) || b >= 0xE0; }

}  // namespace quolvex::char_tables
