#include "reader/char_conversion.h"

#include <array>
#include <cstdint>
#include <cstring>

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

// 1 for a byte that leads a two-byte character, 0 for a single-byte one.
constexpr std::array<std::uint8_t, 256> kLeadByte = [] {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0x80; b <= 0x9F; ++b) table[b] = 1;
  for (int b = 0xE0; b <= 0xFF; ++b) table[b] = 1;
  return table;
}();

// `a` if `pick` is 1, `b` if it is 0, computed without a branch.
constexpr std::uint8_t Select(unsigned pick, std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(b ^ ((a ^ b) & (0u - pick)));
}

constexpr char kGivenName[] = "\x97\x53\x88\xEA";
constexpr char kSurname[] = "\x91\x8A\x91\xF2";

}  // namespace

// One pass over the source. A hiragana converts only where it starts a
// character at an even offset of the copied text before any kana is
// shortened; every step of the copy moves the read position by as much as
// that offset, and the dropped bracket pair is four bytes, so the read
// position has the same parity.
//
// The result is never longer than the source, so it is written straight into
// room for the whole source and cut to length at the end. Single-byte
// characters, two-byte characters and hiragana on the grid follow one
// another too randomly to branch on: every step writes two bytes and moves
// the read and write positions by what the character really took.
void strcpy_avg(std::string& dest, std::string_view source) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  const std::size_t n = source.size();
  const std::size_t had = dest.size();
  dest.resize(had + n);
  char* const first = &dest[had];
  char* out = first;
  std::size_t i = 0;
  if (n >= 4 && s[0] == 0x81 && s[1] == 0x79 && s[2] == 0x81 && s[3] == 0x7A) i = 4;
  while (i + 1 < n) {
    const std::uint8_t b = s[i];
    const std::uint8_t second = s[i + 1];
    if (b == 0x81 && second == 0x96) {  // the asterisk of a name placeholder
      if (i + 3 < n && s[i + 2] == 0x82 && s[i + 3] >= 0x60) {
        std::memcpy(out, s[i + 3] == 0x60 ? kGivenName : kSurname, 4);
        out += 4;
        i += 4;
      } else {
        out[0] = '\x81';
        out[1] = '\x96';
        out += 2;
        i += 2;
      }
      continue;
    }
    const unsigned lead = kLeadByte[b];
    const std::uint8_t katakana = kKatakanaOf[second];
    const unsigned shorten = static_cast<unsigned>(b == 0x82) & static_cast<unsigned>(i % 2 == 0) &
                             static_cast<unsigned>(katakana != 0);
    // For a single-byte character the second byte written is overwritten by
    // the next step, or cut off at the end; it stays within the room.
    out[0] = static_cast<char>(Select(shorten, katakana, b));
    out[1] = static_cast<char>(second);
    out += 1 + lead - shorten;
    i += 1 + lead;
  }
  // The last byte alone: a single-byte character, or a lead byte whose
  // character the terminator cuts short; either is copied as it is.
  if (i < n) *out++ = static_cast<char>(s[i]);
  dest.resize(had + static_cast<std::size_t>(out - first));
}

}  // namespace quolvex
