#include "core/reader/char_conversion.h"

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

constexpr char kGivenName[] = "\x97\x53\x88\xEA";
constexpr char kSurname[] = "\x91\x8A\x91\xF2";

// The text is taken eight bytes at a time, a block, as one 64-bit word with
// the first byte in the low bits. Byte tests give a word with the high bit
// set in every byte that passes; BitPerByte packs those into bits 0 to 7.
constexpr std::size_t kBlock = 8;
// How far past a block its tests look: the last byte of a placeholder.
constexpr std::size_t kLookahead = 3;
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;

std::uint64_t Load(const std::uint8_t* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

unsigned BitPerByte(std::uint64_t highs) {
  return static_cast<unsigned>(((highs >> 7) * 0x0102040810204080) >> 56);
}

std::uint64_t Equal(std::uint64_t word, std::uint8_t value) {
  const std::uint64_t diff = word ^ (kOnes * value);
  return ~(((diff & kLows) + kLows) | diff) & kHighs;
}

std::uint64_t AtLeast60(std::uint64_t word) {
  return (word | ((word & kLows) + kOnes * 0x20)) & kHighs;
}

// 0x80 to 0x9F and 0xE0 to 0xFF: the high bit set, bits 6 and 5 equal.
std::uint64_t LeadBytes(std::uint64_t word) { return word & ~((word << 1) ^ (word << 2)) & kHighs; }

// Which bytes of a block are second bytes of a two-byte character, given
// its lead bytes and whether its first byte is a second byte (the row);
// bit 8 tells the same of the next block's first byte. A byte that is no
// lead byte always ends a character, so this is all the state there is.
constexpr std::array<std::array<std::uint16_t, 256>, 2> kSecondBytes = [] {
  std::array<std::array<std::uint16_t, 256>, 2> table{};
  for (unsigned carry = 0; carry < 2; ++carry) {
    for (unsigned leads = 0; leads < 256; ++leads) {
      unsigned seconds = 0;
      bool second = carry != 0;
      for (unsigned k = 0; k < kBlock; ++k) {
        if (second) seconds |= 1u << k;
        second = !second && (leads >> k & 1) != 0;
      }
      table[carry][leads] = static_cast<std::uint16_t>(seconds | (second ? 0x100u : 0u));
    }
  }
  return table;
}();

// How many of the block's pairs before byte `at` were shortened.
unsigned Shortened(const std::uint8_t* s, unsigned kana, unsigned at) {
  unsigned count = 0;
  for (unsigned k = 0; k < at; k += 2) {
    count += (kana >> k) & static_cast<unsigned>(kKatakanaOf[s[k + 1]] != 0);
  }
  return count;
}

// What a block hands to the next: in `next`, bit 0 tells whether its first
// byte is the second byte of a character and bit 1 whether its first pair
// belongs to a placeholder; and a placeholder whose name waits until its
// last byte is written.
struct BlockState {
  unsigned next = 0;
  char* nameAt = nullptr;
  const char* name = nullptr;
};

// Converts the block at `s` (the lookahead after it must be readable) into
// `out` and returns the end of what it wrote.
inline char* ConvertBlock(const std::uint8_t* s, char* out, BlockState& state) {
  const std::uint64_t word = Load(s);
  const unsigned seconds = kSecondBytes[state.next & 1][BitPerByte(LeadBytes(word))];
  const unsigned starts = ~seconds & 0xFF;
  // Pairs on the grid that start a character with 0x82.
  unsigned kana = BitPerByte(Equal(word, 0x82)) & starts & 0x55 & ~(state.next >> 1);
  state.next = seconds >> 8;
  // A placeholder's four bytes are copied through the pairs unchanged (the
  // character led by 0x82 in it is no hiragana of its own) and then
  // overwritten with the name. The asterisk is rare, and tested first.
  unsigned names = 0;
  if (const std::uint64_t asterisks = Equal(word, 0x81) & Equal(Load(s + 1), 0x96)) {
    names = BitPerByte(asterisks & Equal(Load(s + 2), 0x82) & AtLeast60(Load(s + 3))) & starts;
    kana &= ~(names << 2);
    state.next |= (names >> 6 & 1) << 1;  // the character led by 0x82 is in the next block
  }
  // Every pair writes two bytes and moves on by as many as it really took,
  // without a branch: a hiragana pair keeps one byte, its katakana.
  char* const first = out;
  for (unsigned k = 0; k < kBlock; k += 2) {
    const auto pair = static_cast<unsigned>(word >> (8 * k)) & 0xFFFF;
    const unsigned katakana = kKatakanaOf[pair >> 8];
    const unsigned shorten = (kana >> k) & static_cast<unsigned>(katakana != 0);
    const unsigned written = pair ^ ((katakana ^ pair) & (0xFFu & (0u - shorten)));
    out[0] = static_cast<char>(written & 0xFF);
    out[1] = static_cast<char>(written >> 8);
    out += 2 - shorten;
  }
  if (state.name != nullptr) {
    std::memcpy(state.nameAt, state.name, 4);
    state.name = nullptr;
  }
  for (unsigned at = 0; names != 0; ++at, names >>= 1) {
    if ((names & 1) == 0) continue;
    // A placeholder's asterisk is never in a shortened pair: each shortened
    // pair before it moved it one byte back.
    char* const nameAt = first + at - Shortened(s, kana, at);
    const char* const name = s[at + 3] == 0x60 ? kGivenName : kSurname;
    if (at + 4 <= kBlock) {
      std::memcpy(nameAt, name, 4);
    } else {
      state.name = name;
      state.nameAt = nameAt;
    }
  }
  return out;
}

}  // namespace

// The conversion works on blocks of eight bytes, with the character
// boundaries of a whole block found at once from its lead bytes, so no
// character waits for the one before it to be measured. A block starts on
// the piece's two-byte grid, and so does every pair in it: the grid offset
// of the copied text has the same parity as the read position, since a
// name replaces four bytes by four and the dropped bracket pair is four
// bytes. The last bytes are converted from a copy padded with zeros; each
// zero, never converted nor part of a placeholder, writes one byte at the
// end, which is cut off.
void AppendConvertedText(TextBuffer& dest, std::string_view source) {
  // Text without a byte of 0x80 or more, such as the names of images and
  // sounds, has nothing to convert; other text shows it within a byte or two.
  std::size_t plain = 0;
  while (plain < source.size() && static_cast<std::uint8_t>(source[plain]) < 0x80) ++plain;
  if (plain == source.size()) {
    dest.append(source);
    return;
  }
  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  std::size_t n = source.size();
  if (n >= 4 && std::memcmp(s, "\x81\x79\x81\x7A", 4) == 0) {
    s += 4;
    n -= 4;
  }
  // Pairs write two bytes each however much they keep. When the text is
  // written over its own source, this room keeps every write well behind
  // the bytes a block still reads: the room ends by the source's terminator, so
  // the output starts at least 2 * kBlock - 1 bytes before the source and
  // never writes more than the block it has read.
  char* const first = dest.Room(n + 2 * kBlock);
  char* out = first;
  BlockState state;
  const std::size_t whole = n >= kLookahead ? (n - kLookahead) / kBlock * kBlock : 0;
  for (std::size_t at = 0; at < whole; at += kBlock) out = ConvertBlock(s + at, out, state);
  std::uint8_t tail[3 * kBlock] = {};
  const std::size_t left = n - whole;
  std::memcpy(tail, s + whole, left);
  for (std::size_t at = 0; at < left; at += kBlock) out = ConvertBlock(tail + at, out, state);
  const std::size_t padding = (left + kBlock - 1) / kBlock * kBlock - left;
  dest.End(out - padding);
}

}  // namespace quolvex
