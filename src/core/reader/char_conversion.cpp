#include "core/reader/char_conversion.h"

#include <array>
#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define QUOLVEX_SSSE3 1
#include <cpuid.h>
#include <tmmintrin.h>
#endif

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

// What a block hands to the next: in `next`, bit 0 tells whether its first
// byte is the second byte of a character and bit 1 whether its first pair
// belongs to a placeholder; and the latest name written, with where it
// went. The next block writes that name again after its own bytes, which a
// placeholder's name may run into; after a block with no placeholder the
// place lies a block past its text, out of the next block's reach, so that
// no test is needed; a conversion starts with the place a block past where
// it writes. `shortened` tells which of the latest block's pairs kept one
// byte (bit k for the pair at byte 2k).
struct BlockState {
  unsigned next = 0;
  char* nameAt = nullptr;
  std::uint32_t name = 0;  // its four bytes as they lie in memory
  unsigned shortened = 0;
};

// How many bits of a byte are set; no POPCNT is assumed.
constexpr std::array<std::uint8_t, 256> kBitCount = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned bits = 1; bits < 256; ++bits) {
    table[bits] = static_cast<std::uint8_t>(table[bits >> 1] + (bits & 1));
  }
  return table;
}();

// Pairs shortened among the latest block's pairs that start before byte `at`.
unsigned ShortenedBefore(const BlockState& state, unsigned at) {
  return kBitCount[state.shortened & ((1u << ((at + 1) / 2)) - 1)];
}

// The index of the lowest set bit of a non-zero mask.
unsigned LowestBit(unsigned mask) {
#if defined(__GNUC__) || defined(__clang__)
  return static_cast<unsigned>(__builtin_ctz(mask));
#else
  unsigned at = 0;
  while ((mask >> at & 1) == 0) ++at;
  return at;
#endif
}

// The four bytes of a name, in memory order, as one word.
std::uint32_t NameWord(const char* name) {
  std::uint32_t word = 0;
  std::memcpy(&word, name, 4);
  return word;
}

// Writes the names of the block at `s`, whose text was written from
// `first` to `end`: the latest name again (see BlockState), then one for
// each placeholder whose asterisk is a bit of `names`.
template <std::size_t kSize>
inline void WriteNames(const std::uint8_t* s, char* first, char* end, unsigned names,
                       BlockState& state) {
  std::memcpy(state.nameAt, &state.name, 4);
  state.nameAt = end + kSize;
  for (; names != 0; names &= names - 1) {
    const unsigned at = LowestBit(names);
    // A placeholder's asterisk is never in a shortened pair: each shortened
    // pair before it moved it one byte back.
    state.nameAt = first + at - ShortenedBefore(state, at);
    state.name = NameWord(s[at + 3] == 0x60 ? kGivenName : kSurname);
    std::memcpy(state.nameAt, &state.name, 4);
  }
}

// Inlined into each caller, so that the SSSE3 caller's blocks inline too.
#if defined(__GNUC__) || defined(__clang__)
#define QUOLVEX_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define QUOLVEX_ALWAYS_INLINE inline
#endif

constexpr char kBracketPair[] = "\x81\x79\x81\x7A";

// Converts the zero-terminated text at the start of `rest` block by block,
// straight from `rest` while a block and its lookahead lie inside it, then
// from a zero-padded copy of what is left. The 0x00 needs no test of its
// own: no hiragana pair or placeholder includes it, and the bytes after it
// change nothing before it, so the block that holds it is converted whole
// and the output cut where the 0x00 went, `placeOf(state, zero)` past the
// start of that block's output. Returns the text's length, or
// kNoTerminator when `rest` holds no 0x00.
template <std::size_t kSize, class ConvertOne, class FindZeros, class PlaceOf>
QUOLVEX_ALWAYS_INLINE std::size_t ConvertCString(TextBuffer& dest, std::string_view rest,
                                                 ConvertOne convert, FindZeros zerosOf,
                                                 PlaceOf placeOf) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(rest.data());
  const std::size_t size = rest.size();
  std::size_t at = size >= 4 && std::memcmp(s, kBracketPair, 4) == 0 ? 4 : 0;
  BlockState state;
  // A block writes at most 2 * kSize bytes from where the text ends. Room
  // for several blocks is taken at once, and again only once the blocks
  // have used it up; a name still to be written keeps its place when the
  // room moves.
  constexpr std::size_t kRoom = 2 * kSize * 8;
  char* out = dest.Room(kRoom);
  char* last = out + kRoom - 2 * kSize;  // the last place a block may start
  state.nameAt = out + kSize;
  const auto room = [&](char* end) {
    if (end <= last) return end;
    dest.End(end);
    const std::ptrdiff_t back = end - state.nameAt;
    char* const next = dest.Room(kRoom);
    state.nameAt = next - back;
    last = next + kRoom - 2 * kSize;
    return next;
  };
  // The blocks that lie inside `rest` with their lookahead, counted down.
  const std::uint8_t* block = s + at;
  for (std::size_t whole = size - at >= kSize + kLookahead ? (size - at - kLookahead) / kSize : 0;
       whole != 0; --whole, block += kSize) {
    const unsigned zeros = zerosOf(block);
    char* const first = out;
    out = convert(block, out, state);
    if (zeros != 0) {
      const unsigned zero = LowestBit(zeros);
      dest.End(first + placeOf(state, zero));
      return static_cast<std::size_t>(block - s) + zero;
    }
    out = room(out);
  }
  at = static_cast<std::size_t>(block - s);
  if (at == size || std::memchr(s + at, 0, size - at) == nullptr) {
    dest.End(out);
    return kNoTerminator;
  }
  std::uint8_t tail[3 * kSize] = {};
  std::memcpy(tail, s + at, size - at);
  for (std::size_t k = 0;; k += kSize) {
    const unsigned zeros = zerosOf(tail + k);
    char* const first = out;
    out = convert(tail + k, out, state);
    if (zeros != 0) {
      const unsigned zero = LowestBit(zeros);
      dest.End(first + placeOf(state, zero));
      return at + k + zero;
    }
    out = room(out);
  }
}

// Converts the `source` text of known length block by block, the last
// bytes from a copy padded with zeros; each zero, never converted nor part
// of a placeholder, writes one byte at the end, which is cut off. Pairs
// write two bytes each however much they keep, so the room holds two
// blocks more than the text.
template <std::size_t kSize, class ConvertOne>
QUOLVEX_ALWAYS_INLINE void ConvertSized(TextBuffer& dest, std::string_view source,
                                        ConvertOne convert) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  std::size_t n = source.size();
  if (n >= 4 && std::memcmp(s, kBracketPair, 4) == 0) {
    s += 4;
    n -= 4;
  }
  char* out = dest.Room(n + 2 * kSize);
  BlockState state;
  state.nameAt = out + kSize;
  const std::size_t whole = n >= kLookahead ? (n - kLookahead) / kSize * kSize : 0;
  for (std::size_t at = 0; at < whole; at += kSize) out = convert(s + at, out, state);
  // The tail holds up to kSize + kLookahead bytes. From a text of a block
  // or more they are copied as its last block, placed to end where the
  // tail ends, and the block before that when the tail is longer: copies
  // of a fixed size, where the size that varies would call memcpy.
  static_assert(kLookahead < kSize);
  std::uint8_t padded[4 * kSize] = {};
  std::uint8_t* const tail = padded + kSize;
  const std::size_t left = n - whole;
  if (n >= kSize) {
    if (left > kSize) std::memcpy(tail, s + whole, kSize);
    std::memcpy(tail + left - kSize, s + n - kSize, kSize);
  } else if (left != 0) {
    std::memcpy(tail, s, left);
  }
  for (std::size_t at = 0; at < left; at += kSize) out = convert(tail + at, out, state);
  const std::size_t padding = (left + kSize - 1) / kSize * kSize - left;
  dest.End(out - padding);
}

// Converts the block at `s` (the lookahead after it must be readable) into
// `out` and returns the end of what it wrote.
inline char* ConvertBlock(const std::uint8_t* s, char* out, BlockState& state) {
  const std::uint64_t word = Load(s);
  const unsigned seconds = kSecondBytes[state.next & 1][BitPerByte(LeadBytes(word))];
  const unsigned starts = ~seconds & 0xFF;
  // Pairs on the grid that start a character with 0x82.
  unsigned kana = BitPerByte(Equal(word, 0x82)) & 0x55 & ~(state.next >> 1);
  state.next = seconds >> 8;
  // A placeholder's four bytes are copied through the pairs unchanged (the
  // character led by 0x82 in it is no hiragana of its own) and then
  // overwritten with the name. The asterisk is rare, and tested first.
  unsigned names = 0;
  if (const std::uint64_t asterisks = Equal(word, 0x81) & Equal(Load(s + 1), 0x96)) {
    names = BitPerByte(asterisks & Equal(Load(s + 2), 0x82) & AtLeast60(Load(s + 3))) & starts;
    const unsigned nameBytes = names << 2 | names << 3;  // the 82 X after the asterisk
    kana &= ~nameBytes;
    state.next |= nameBytes >> kBlock << 1;
  }
  // Every pair writes two bytes and moves on by as many as it really took,
  // without a branch: a hiragana pair keeps one byte, its katakana.
  char* const first = out;
  state.shortened = 0;
  for (unsigned k = 0; k < kBlock; k += 2) {
    const auto pair = static_cast<unsigned>(word >> (8 * k)) & 0xFFFF;
    const unsigned katakana = kKatakanaOf[pair >> 8];
    const unsigned shorten = (kana >> k) & static_cast<unsigned>(katakana != 0);
    state.shortened |= shorten << (k / 2);
    const unsigned written = pair ^ ((katakana ^ pair) & (0xFFu & (0u - shorten)));
    out[0] = static_cast<char>(written & 0xFF);
    out[1] = static_cast<char>(written >> 8);
    out += 2 - shorten;
  }
  WriteNames<kBlock>(s, first, out, names, state);
  return out;
}

}  // namespace

// The conversion works on blocks of eight bytes, with the character
// boundaries of a whole block found at once from its lead bytes, so no
// character waits for the one before it to be measured. Why not one
// character at a time: on a million message texts (`quolvex_bench text`)
// that takes 220-290 ms, these blocks 125-148 ms; the test's reference is
// the plain loop. A block starts on
// the piece's two-byte grid, and so does every pair in it: the grid offset
// of the copied text has the same parity as the read position, since a
// name replaces four bytes by four and the dropped bracket pair is four
// bytes.
void AppendConvertedTextPortable(TextBuffer& dest, std::string_view source) {
  ConvertSized<kBlock>(dest, source, ConvertBlock);
}

std::size_t AppendConvertedCStringPortable(TextBuffer& dest, std::string_view rest) {
  return ConvertCString<kBlock>(
      dest, rest, ConvertBlock, [](const std::uint8_t* p) { return BitPerByte(Equal(Load(p), 0)); },
      [](const BlockState& state, unsigned at) { return at - ShortenedBefore(state, at); });
}

#ifdef QUOLVEX_SSSE3
namespace {

// The same conversion sixteen bytes at a time. The byte tests are vector
// compares; the character boundaries come from SecondBytes16; the katakana
// of every byte is looked up with one shuffle per sixteen possible second
// bytes (kKatakanaSteps); a shuffle from kCompaction drops the second byte
// of every hiragana pair; and the placeholders are handled without a
// branch unless a block holds two.
// On the million texts (`quolvex_bench text`, best of 6 runs interleaved
// with the code before, on a busy machine) 40 ms, where a branch on the
// placeholders, wrong in many of the blocks, the katakana looked up row by
// row with compares and the character boundaries from two lookups took
// 64 ms; as one pass over zero-terminated texts 33 ms against 60 ms. The
// eight-byte blocks take 100 ms. Under callgrind the one pass over the
// realistic mix takes 691 million instructions, against 884 million; 714
// million before its loop counted the blocks down and the cut came from
// kCompaction.placeOf (quolvex_bench text then, best of 4 runs each,
// interleaved on a busy machine: one pass 48.7 -> 41.8 ms).
constexpr std::size_t kWide = 16;

// kKatakanaOf as shuffle tables, for bytes from 0xA0 on: the index of a
// byte is how far it lies past 0x9F (0 for the bytes up to 0x9F), and row
// `r` holds the entries for the indexes from 16r to 16r + 15. A shuffle
// reads entry `index & 15` of its table while the index is under 0x80 and
// gives 0 from 0x80 on, so the rows are looked up with the index less 16r
// each: the rows up to the byte's own see a low index, the rows after it a
// negative one. Each row is stored as its difference from the row before,
// so that the lookups, combined, give the byte's own row.
constexpr std::size_t kKatakanaRows = 6;
constexpr std::uint8_t KatakanaAtIndex(std::size_t index) {
  return index == 0 || 0x9F + index > 0xFF ? 0 : kKatakanaOf[0x9F + index];
}
constexpr std::array<std::array<std::uint8_t, 16>, kKatakanaRows> kKatakanaSteps = [] {
  std::array<std::array<std::uint8_t, 16>, kKatakanaRows> rows{};
  for (std::size_t r = 0; r < kKatakanaRows; ++r) {
    for (std::size_t low = 0; low < 16; ++low) {
      const std::uint8_t own = KatakanaAtIndex(16 * r + low);
      rows[r][low] =
          r == 0 ? own : static_cast<std::uint8_t>(own ^ KatakanaAtIndex(16 * r - 16 + low));
    }
  }
  return rows;
}();
// The indexes run up to 0x60 (the byte 0xFF), one past the last row: that
// one byte reads the last row's first entry, the byte 0xEF's, which is 0.
static_assert(0x9F + 16 * kKatakanaRows == 0xFF && kKatakanaOf[0xEF] == 0);

// For every set of the block's eight pairs that keep one byte: the shuffle
// that leaves out their second bytes, how many bytes remain, and where
// each byte but a left-out one goes (byte 16, just past the block, too).
struct Compaction {
  std::array<std::array<std::uint8_t, 16>, 256> shuffle;
  std::array<std::uint8_t, 256> length;
  std::array<std::array<std::uint8_t, 17>, 256> placeOf;
};
constexpr Compaction kCompaction = [] {
  Compaction c{};
  for (unsigned shortened = 0; shortened < 256; ++shortened) {
    unsigned to = 0;
    for (unsigned pair = 0; pair < 8; ++pair) {
      c.shuffle[shortened][to++] = static_cast<std::uint8_t>(2 * pair);
      if ((shortened >> pair & 1) == 0)
        c.shuffle[shortened][to++] = static_cast<std::uint8_t>(2 * pair + 1);
    }
    c.length[shortened] = static_cast<std::uint8_t>(to);
    while (to < 16) c.shuffle[shortened][to++] = 0x80;
    for (unsigned at = 0; at <= 16; ++at) {
      unsigned before = 0;  // the pairs shortened that start before `at`
      for (unsigned pair = 0; 2 * pair < at; ++pair) before += shortened >> pair & 1;
      c.placeOf[shortened][at] = static_cast<std::uint8_t>(at - before);
    }
  }
  return c;
}();

#define QUOLVEX_TARGET_SSSE3 __attribute__((target("ssse3")))

QUOLVEX_TARGET_SSSE3 inline __m128i Bytes16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QUOLVEX_TARGET_SSSE3 inline __m128i Splat(std::uint8_t value) {
  return _mm_set1_epi8(static_cast<char>(value));
}

QUOLVEX_TARGET_SSSE3 inline unsigned Mask(__m128i highs) {
  return static_cast<unsigned>(_mm_movemask_epi8(highs));
}

// The bit mask of sixteen bytes as a vector of 0x00 and 0xFF.
QUOLVEX_TARGET_SSSE3 inline __m128i Expand(unsigned mask) {
  const __m128i spread =
      _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(mask)),
                       _mm_set_epi8(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0));
  const __m128i bits = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bits), bits);
}

// The bytes 0x80 to 0x9F and 0xE0 to 0xFF: the high bit set and bits 6
// and 5 equal, tested in the high bit, where adding a byte to itself moves
// bit 6 and then bit 5.
QUOLVEX_TARGET_SSSE3 inline unsigned LeadBytes16(__m128i v) {
  const __m128i bit6 = _mm_add_epi8(v, v);
  const __m128i bit5 = _mm_add_epi8(bit6, bit6);
  return Mask(_mm_andnot_si128(_mm_xor_si128(bit6, bit5), v));
}

// The katakana of each byte (see kKatakanaSteps), or 0.
QUOLVEX_TARGET_SSSE3 inline __m128i KatakanaOf16(__m128i bytes) {
  // The rows are read from memory in each block, and the index moves on
  // by one constant: the compiler would otherwise keep the rows and five
  // offsets in registers, which with the rest of the block are too few,
  // and copy them to the stack at every call. Hiding what the pointer and
  // the constant hold keeps it from that.
  const std::uint8_t* rows = kKatakanaSteps[0].data();
  __m128i step = Splat(16);
  __asm__("" : "+r"(rows), "+x"(step));
  __m128i index = _mm_subs_epu8(bytes, Splat(0x9F));
  __m128i katakana = _mm_shuffle_epi8(Bytes16(rows), index);
  for (std::size_t r = 1; r < kKatakanaRows; ++r) {
    index = _mm_sub_epi8(index, step);
    katakana = _mm_xor_si128(katakana, _mm_shuffle_epi8(Bytes16(rows + 16 * r), index));
  }
  return katakana;
}

// kSecondBytes for a whole sixteen-byte block, with bit arithmetic rather
// than two dependent lookups: bit 16 tells whether the next block's first
// byte is a second byte, `carry` whether this block's is. In a run of lead
// bytes every other byte is a second byte, beginning with the one after
// the run's first, and the byte after the run is one when the run is odd.
// Adding the first bit of each run that starts at an odd position to the
// runs clears those runs and leaves a carry just past their end; what
// remains, moved on by one, flips the alternation of the even positions
// where it lies. (Checked against kSecondBytes for every block and carry.)
inline unsigned SecondBytes16(unsigned leads, unsigned carry) {
  constexpr unsigned kEven = 0x55555555;
  leads &= ~carry;  // a second byte starts no run, whatever its value
  const unsigned follows = leads << 1 | carry;
  const unsigned oddStarts = leads & ~kEven & ~follows;
  const unsigned evenRuns = oddStarts + leads;
  return (kEven ^ evenRuns << 1) & follows;
}

// WriteNames for a sixteen-byte block, whose bit k of `givenNames` tells
// whether byte k + 3 is 0x60. The block's first name is written without a
// branch: with no placeholder `at` is 16, and the four bytes go just past
// the block's text, into the room, where the next block overwrites them.
inline void WriteWideNames(const std::uint8_t* s, char* first, unsigned names, unsigned givenNames,
                           BlockState& state) {
  std::memcpy(state.nameAt, &state.name, 4);
  const unsigned at = LowestBit(names | 1u << kWide);
  const std::uint32_t name = NameWord((givenNames >> at & 1) != 0 ? kGivenName : kSurname);
  char* const nameAt = first + kCompaction.placeOf[state.shortened][at];
  std::memcpy(nameAt, &name, 4);
  state.name = name;
  state.nameAt = nameAt + (at & kWide);  // with no placeholder, a block further on
  // A second placeholder in one block is rare.
  for (names &= names - 1; names != 0; names &= names - 1) {
    const unsigned later = LowestBit(names);
    state.nameAt = first + later - ShortenedBefore(state, later);
    state.name = NameWord(s[later + 3] == 0x60 ? kGivenName : kSurname);
    std::memcpy(state.nameAt, &state.name, 4);
  }
}

QUOLVEX_TARGET_SSSE3 inline char* ConvertWideBlock(const std::uint8_t* s, char* out,
                                                   BlockState& state) {
  const __m128i v = Bytes16(s);
  const __m128i next = Bytes16(s + 1);
  const unsigned seconds = SecondBytes16(LeadBytes16(v), state.next & 1);
  const unsigned starts = ~seconds & 0xFFFF;
  // The pairs on the grid that start a character, of which those led by
  // 0x82 with a hiragana after it are converted.
  unsigned pairs = 0x5555 & ~(state.next >> 1);
  state.next = seconds >> 16;
  // The placeholders, which are in about a third of the blocks on the mix:
  // too many for a branch to guess.
  const __m128i third = Bytes16(s + 3);
  const __m128i asterisks =
      _mm_and_si128(_mm_cmpeq_epi8(v, Splat(0x81)), _mm_cmpeq_epi8(next, Splat(0x96)));
  const __m128i placeholders =
      _mm_and_si128(_mm_cmpeq_epi8(Bytes16(s + 2), Splat(0x82)),
                    _mm_cmpeq_epi8(_mm_max_epu8(third, Splat(0x60)), third));
  const unsigned names = Mask(_mm_and_si128(asterisks, placeholders)) & starts;
  const unsigned givenNames = Mask(_mm_cmpeq_epi8(third, Splat(0x60)));
  const unsigned nameBytes = names << 2 | names << 3;  // the 82 X after the asterisk
  pairs &= ~nameBytes;
  state.next |= nameBytes >> kWide << 1;
  // The katakana of each converted pair at its first byte, 0 elsewhere:
  // every katakana is 0xA6 or more, so the high bit tells which pairs are
  // converted, and the larger of it and the 0x82 it replaces is the byte.
  const __m128i katakana = _mm_and_si128(
      _mm_and_si128(Expand(pairs), _mm_cmpeq_epi8(v, Splat(0x82))), KatakanaOf16(next));
  const __m128i written = _mm_max_epu8(v, katakana);
  // The odd bytes of `katakana` are 0, so its pairs pack into one byte each.
  const unsigned shortened = Mask(_mm_packus_epi16(katakana, _mm_setzero_si128()));
  state.shortened = shortened;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(written, Bytes16(kCompaction.shuffle[shortened].data())));
  char* const first = out;
  out += kCompaction.length[shortened];
  WriteWideNames(s, first, names, givenNames, state);
  return out;
}

}  // namespace

#if defined(__i386__)
// 32-bit Windows keeps the stack aligned to 4 bytes only.
__attribute__((force_align_arg_pointer))
#endif
QUOLVEX_TARGET_SSSE3 void
AppendConvertedTextSsse3(TextBuffer& dest, std::string_view source) {
  ConvertSized<kWide>(dest, source,
                      [](const std::uint8_t* p, char* out, BlockState& state)
                          QUOLVEX_TARGET_SSSE3 { return ConvertWideBlock(p, out, state); });
}

#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
QUOLVEX_TARGET_SSSE3 std::size_t
AppendConvertedCStringSsse3(TextBuffer& dest, std::string_view rest) {
  // A text that ends within its first sixteen bytes, with no byte of 0x80
  // or more before its 0x00, is copied as it is: the names of images and
  // sounds, a fifth of the literals on the realistic mix, each of which
  // took a whole block and the loop's set-up (mix under callgrind: 1,613
  // million instructions before, 1,564 million after).
  if (rest.size() >= kWide) {
    const __m128i v = Bytes16(reinterpret_cast<const std::uint8_t*>(rest.data()));
    const unsigned zeros = Mask(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
    if (zeros != 0 && (Mask(v) & (zeros ^ (zeros - 1))) == 0) {
      char* const out = dest.Room(kWide);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
      const unsigned length = LowestBit(zeros);
      dest.End(out + length);
      return length;
    }
  }
  return ConvertCString<kWide>(
      dest, rest,
      [](const std::uint8_t* p, char* out, BlockState& state)
          QUOLVEX_TARGET_SSSE3 { return ConvertWideBlock(p, out, state); },
      [](const std::uint8_t* p)
          QUOLVEX_TARGET_SSSE3 { return Mask(_mm_cmpeq_epi8(Bytes16(p), _mm_setzero_si128())); },
      [](const BlockState& state, unsigned at) {
        return static_cast<unsigned>(kCompaction.placeOf[state.shortened][at]);
      });
}

// The one CPUID leaf that tells, asked directly. The compiler's own check
// (__builtin_cpu_supports) asks about ten leaves when the program starts,
// and under a hypervisor every CPUID is a trip out of the machine: about
// 5 us each on the bench's VM, or 3% of converting a 160 KB scenario.
bool HasSsse3() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}
#else
void AppendConvertedTextSsse3(TextBuffer& dest, std::string_view source) {
  AppendConvertedTextPortable(dest, source);
}

std::size_t AppendConvertedCStringSsse3(TextBuffer& dest, std::string_view rest) {
  return AppendConvertedCStringPortable(dest, rest);
}

bool HasSsse3() { return false; }
#endif

namespace {

using Conversion = void (*)(TextBuffer&, std::string_view);
using CStringConversion = std::size_t (*)(TextBuffer&, std::string_view);
// Chosen once, when the program starts.
const bool kUseSsse3 = HasSsse3();
const Conversion kConversion = kUseSsse3 ? AppendConvertedTextSsse3 : AppendConvertedTextPortable;
const CStringConversion kCStringConversion =
    kUseSsse3 ? AppendConvertedCStringSsse3 : AppendConvertedCStringPortable;

}  // namespace

void AppendConvertedText(TextBuffer& dest, std::string_view source) {
  // Text without a byte of 0x80 or more, such as the names of images and
  // sounds, has nothing to convert; other text shows it within a byte or two.
  std::size_t plain = 0;
  while (plain < source.size() && static_cast<std::uint8_t>(source[plain]) < 0x80) ++plain;
  if (plain == source.size()) {
    dest.append(source);
    return;
  }
  kConversion(dest, source);
}

std::size_t AppendConvertedCString(TextBuffer& dest, std::string_view rest) {
  return kCStringConversion(dest, rest);
}

}  // namespace quolvex
