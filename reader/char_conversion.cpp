#include "reader/char_conversion.h"

#include <array>
#include <cstdint>

namespace quolvex {
namespace {

// The 46 plain hiragana (second bytes after 0x82) and their half-width
// katakana, entry for entry.
constexpr std::uint8_t kHiragana[46] = {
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
constexpr std::array<std::uint8_t, 256> kKatakanaOf = [] {
  std::array<std::uint8_t, 256> table{};
  for (int entry = 0; entry < 46; ++entry) table[kHiragana[entry]] = KatakanaFor(entry);
  return table;
}();

constexpr bool IsLeadByte(std::uint8_t b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

constexpr char kGivenName[] = "\x97\x53\x88\xEA";
constexpr char kSurname[] = "\x91\x8A\x91\xF2";

}  // namespace

// One pass over the source. `grid` is the offset that the byte being written
// has in the copied text before any kana is shortened: a hiragana converts
// only where it starts a character at an even grid offset.
void strcpy_avg(std::string& dest, std::string_view source) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  const std::size_t n = source.size();
  std::size_t i = 0;
  std::size_t grid = 0;
  if (n >= 4 && s[0] == 0x81 && s[1] == 0x79 && s[2] == 0x81 && s[3] == 0x7A) i = 4;
  while (i < n) {
    const std::uint8_t b = s[i];
    if (!IsLeadByte(b)) {
      dest.push_back(static_cast<char>(b));
      ++i;
      ++grid;
      continue;
    }
    if (i + 1 == n) {  // a lone lead byte before the terminator
      dest.push_back(static_cast<char>(b));
      break;
    }
    const std::uint8_t second = s[i + 1];
    if (b == 0x81 && second == 0x96 && i + 3 < n && s[i + 2] == 0x82 && s[i + 3] >= 0x60) {
      dest.append(s[i + 3] == 0x60 ? kGivenName : kSurname, 4);
      i += 4;
      grid += 4;
      continue;
    }
    const std::uint8_t katakana = b == 0x82 && grid % 2 == 0 ? kKatakanaOf[second] : 0;
    if (katakana != 0) {
      dest.push_back(static_cast<char>(katakana));
    } else {
      dest.push_back(static_cast<char>(b));
      dest.push_back(static_cast<char>(second));
    }
    i += 2;
    grid += 2;
  }
}

}  // namespace quolvex
