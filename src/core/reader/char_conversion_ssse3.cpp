// The character conversion sixteen bytes at a time with SSSE3, for the x86
// processors that have it; elsewhere HasSsse3() is false.
//
// A block of sixteen source bytes starts on the text's two-byte grid, and
// so does every pair in it: a name replaces four bytes by four and the
// dropped bracket pair is four bytes, so a byte's offset in the copied text
// has the parity of its offset in the source. The byte tests are vector
// compares; the character boundaries, which only the placeholders need,
// come from SecondBytes; the katakana of every byte is looked up with one
// shuffle per sixteen possible second bytes (kKatakanaSteps); a shuffle
// from kCompaction drops the second byte of every hiragana pair; and the
// placeholders' names are written without a branch unless a block holds
// two.
#include "core/reader/char_conversion.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
// The C library's table of the processor's features, filled once as the
// program starts (CPU_FEATURE_ACTIVE, glibc 2.33 on). Its header is C and
// names _Bool, which C++ knows only where the compiler's <stdbool.h>
// defines it (GCC's); elsewhere the processor is asked.
#if __has_include(<sys/platform/x86.h>)
#include <stdbool.h>
#ifdef _Bool
#include <sys/platform/x86.h>
#endif
#endif
#ifndef CPU_FEATURE_ACTIVE
#include <cpuid.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>

#include "core/reader/char_tables.h"

namespace quolvex {
namespace {

using namespace char_tables;

constexpr std::size_t kBlock = 16;
// How far past a block its tests look: the last byte of a placeholder.
constexpr std::size_t kLookahead = 3;

// What a block hands to the next. `secondFirst` tells whether the next
// block's first byte is the second byte of a character; bit k of
// `nameCarry` whether its byte k is one of a placeholder's, which never
// start a hiragana pair (the name is there by then). The latest name
// written, with where it went: the next block writes it again after its
// own sixteen-byte store, which a placeholder's name may run into; after a
// block with no placeholder the place lies a block past its text, out of
// the next block's reach, so that no test is needed; a conversion starts
// with the place a block past where it writes. `shortened` tells which of
// the latest block's pairs kept one byte (bit k for the pair at byte 2k).
struct BlockState {
  unsigned secondFirst = 0;
  unsigned nameCarry = 0;
  char* nameAt = nullptr;
  std::uint32_t name = 0;  // its four bytes as they lie in memory
  unsigned shortened = 0;
};

// The index of the lowest set bit of a non-zero mask.
unsigned LowestBit(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }

// The four bytes of a name, in memory order, as one word.
std::uint32_t NameWord(const char* name) {
  std::uint32_t word = 0;
  std::memcpy(&word, name, kNameBytes);
  return word;
}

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

// The functions that use SSSE3 are compiled for it one by one, so that
// nothing shared with the rest of the program (inline functions of the
// headers) is compiled for it.
#define QUOLVEX_TARGET_SSSE3 __attribute__((target("ssse3")))
#if defined(__i386__)
// 32-bit Windows keeps the stack aligned to 4 bytes only.
#define QUOLVEX_ENTRY_SSSE3 __attribute__((force_align_arg_pointer)) QUOLVEX_TARGET_SSSE3
#else
#define QUOLVEX_ENTRY_SSSE3 QUOLVEX_TARGET_SSSE3
#endif

QUOLVEX_TARGET_SSSE3 inline __m128i Bytes16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QUOLVEX_TARGET_SSSE3 inline __m128i Splat(std::uint8_t value) {
  return _mm_set1_epi8(static_cast<char>(value));
}

QUOLVEX_TARGET_SSSE3 inline unsigned Mask(__m128i highs) {
  return static_cast<unsigned>(_mm_movemask_epi8(highs));
}

QUOLVEX_TARGET_SSSE3 inline unsigned Zeros(const std::uint8_t* p) {
  return Mask(_mm_cmpeq_epi8(Bytes16(p), _mm_setzero_si128()));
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
QUOLVEX_TARGET_SSSE3 inline unsigned LeadBytes(__m128i v) {
  const __m128i bit6 = _mm_add_epi8(v, v);
  const __m128i bit5 = _mm_add_epi8(bit6, bit6);
  return Mask(_mm_andnot_si128(_mm_xor_si128(bit6, bit5), v));
}

// The katakana of each byte (see kKatakanaSteps), or 0.
QUOLVEX_TARGET_SSSE3 inline __m128i KatakanaOf(__m128i bytes) {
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

// Which bytes of a block are second bytes of a two-byte character, given
// its lead bytes; bit 16 tells whether the next block's first byte is one,
// `carry` whether this block's is. A byte that is no lead byte always ends
// a character. In a run of lead bytes every other byte is a second byte,
// beginning with the one after the run's first, and the byte after the run
// is one when the run is odd. Adding the first bit of each run that starts
// at an odd position to the runs clears those runs and leaves a carry just
// past their end; what remains, moved on by one, flips the alternation of
// the even positions where it lies.
inline unsigned SecondBytes(unsigned leads, unsigned carry) {
  constexpr unsigned kEven = 0x55555555;
  leads &= ~carry;  // a second byte starts no run, whatever its value
  const unsigned follows = leads << 1 | carry;
  const unsigned oddStarts = leads & ~kEven & ~follows;
  const unsigned evenRuns = oddStarts + leads;
  return (kEven ^ evenRuns << 1) & follows;
}

// Writes the names of the block at `s`, whose text was written from
// `first`: the latest name again (see BlockState), then one for each
// placeholder whose asterisk is a bit of `names`; bit k of `givenNames`
// tells whether byte k + 3 is the given name's. The block's first name is
// written without a branch: with no placeholder `at` is 16, and the four
// bytes go just past the block's text, where the next block overwrites
// them.
inline void WriteNames(const std::uint8_t* s, char* first, unsigned names, unsigned givenNames,
                       BlockState& state) {
  std::memcpy(state.nameAt, &state.name, kNameBytes);
  const unsigned at = LowestBit(names | 1u << kBlock);
  const std::uint32_t name = NameWord((givenNames >> at & 1) != 0 ? kGivenName : kSurname);
  char* const nameAt = first + kCompaction.placeOf[state.shortened][at];
  std::memcpy(nameAt, &name, kNameBytes);
  state.name = name;
  state.nameAt = nameAt + (at & kBlock);  // with no placeholder, a block further on
  // A second placeholder in one block is rare.
  for (names &= names - 1; names != 0; names &= names - 1) {
    const unsigned later = LowestBit(names);
    state.nameAt = first + kCompaction.placeOf[state.shortened][later];
    state.name = NameWord(s[later + 3] == kGivenNameByte ? kGivenName : kSurname);
    std::memcpy(state.nameAt, &state.name, kNameBytes);
  }
}

// Converts the block at `s` (the lookahead after it must be readable) into
// `out`, storing sixteen bytes there and names after them, and returns the
// end of its text.
QUOLVEX_TARGET_SSSE3 inline char* ConvertBlock(const std::uint8_t* s, char* out,
                                               BlockState& state) {
  const __m128i v = Bytes16(s);
  const __m128i next = Bytes16(s + 1);
  const unsigned seconds = SecondBytes(LeadBytes(v), state.secondFirst);
  state.secondFirst = seconds >> kBlock;
  // The placeholders, which are in about a third of the blocks on the mix:
  // too many for a branch to guess. They start a character.
  const __m128i third = Bytes16(s + 3);
  const __m128i asterisks = _mm_and_si128(_mm_cmpeq_epi8(v, Splat(kAsteriskLead)),
                                          _mm_cmpeq_epi8(next, Splat(kAsteriskSecond)));
  const __m128i placeholders =
      _mm_and_si128(_mm_cmpeq_epi8(Bytes16(s + 2), Splat(kNameLead)),
                    _mm_cmpeq_epi8(_mm_max_epu8(third, Splat(kGivenNameByte)), third));
  const unsigned names = Mask(_mm_and_si128(asterisks, placeholders)) & ~seconds & 0xFFFF;
  const unsigned givenNames = Mask(_mm_cmpeq_epi8(third, Splat(kGivenNameByte)));
  // The pairs on the grid that are whole characters, but a placeholder's
  // 82 X.
  const unsigned nameBytes = names << 2 | names << 3;
  const unsigned pairs = 0x5555 & ~seconds & ~nameBytes & ~state.nameCarry;
  state.nameCarry = nameBytes >> kBlock;
  // The katakana of each converted pair at its first byte, 0 elsewhere:
  // every katakana is 0xA6 or more, so the high bit tells which pairs are
  // converted, and the larger of it and the 0x82 it replaces is the byte.
  const __m128i katakana = _mm_and_si128(
      _mm_and_si128(Expand(pairs), _mm_cmpeq_epi8(v, Splat(kHiraganaLead))), KatakanaOf(next));
  const __m128i written = _mm_max_epu8(v, katakana);
  // The odd bytes of `katakana` are 0, so its pairs pack into one byte each.
  const unsigned shortened = Mask(_mm_packus_epi16(katakana, _mm_setzero_si128()));
  state.shortened = shortened;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(written, Bytes16(kCompaction.shuffle[shortened].data())));
  char* const first = out;
  out += kCompaction.length[shortened];
  WriteNames(s, first, names, givenNames, state);
  return out;
}

}  // namespace

// Block by block, the last bytes from a copy padded with zeros; each zero,
// never converted nor part of a placeholder, writes one byte at the end,
// which is cut off.
QUOLVEX_ENTRY_SSSE3 char* ConvertTextSsse3(std::string_view source, char* out) {
  if (StartsWithBracketPair(source)) source.remove_prefix(kBracketPair.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  const std::size_t size = source.size();
  BlockState state;
  state.nameAt = out + kBlock;
  const std::size_t whole = size >= kLookahead ? (size - kLookahead) / kBlock * kBlock : 0;
  for (std::size_t at = 0; at < whole; at += kBlock) out = ConvertBlock(s + at, out, state);
  // The tail holds up to kBlock + kLookahead - 1 bytes. From a text of a
  // block or more they are copied as its last block, placed to end where
  // the tail ends, and the block before that when the tail is longer:
  // copies of a fixed size, where the size that varies would call memcpy.
  static_assert(kLookahead < kBlock);
  std::uint8_t padded[4 * kBlock] = {};
  std::uint8_t* const tail = padded + kBlock;
  const std::size_t left = size - whole;
  if (size >= kBlock) {
    if (left > kBlock) std::memcpy(tail, s + whole, kBlock);
    std::memcpy(tail + left - kBlock, s + size - kBlock, kBlock);
  } else if (left != 0) {
    std::memcpy(tail, s, left);
  }
  for (std::size_t at = 0; at < left; at += kBlock) out = ConvertBlock(tail + at, out, state);
  const std::size_t padding = (left + kBlock - 1) / kBlock * kBlock - left;
  return out - padding;
}

// Block by block, straight from `rest` while a block and its lookahead lie
// inside it, then from a zero-padded copy of what is left. The 0x00 needs
// no test of its own: no hiragana pair or placeholder includes it, and the
// bytes after it change nothing before it, so the block that holds it is
// converted whole and the text cut where the 0x00 went.
QUOLVEX_ENTRY_SSSE3 ConvertedCString ConvertCStringSsse3(std::string_view rest, char* out) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(rest.data());
  const std::size_t size = rest.size();
  // A text that ends within its first sixteen bytes, with no byte of 0x80
  // or more before its 0x00, is stored as it is: the names of images and
  // sounds, a fifth of the literals on the realistic mix, each of which
  // would take a whole block and the loop's set-up.
  if (size >= kBlock) {
    const __m128i v = Bytes16(s);
    const unsigned zeros = Mask(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
    if (zeros != 0 && (Mask(v) & (zeros ^ (zeros - 1))) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
      const unsigned length = LowestBit(zeros);
      return {length, out + length};
    }
  }
  BlockState state;
  state.nameAt = out + kBlock;
  const std::size_t start = StartsWithBracketPair(rest) ? kBracketPair.size() : 0;
  const std::uint8_t* block = s + start;
  // The blocks that lie inside `rest` with their lookahead, counted down.
  for (std::size_t whole =
           size - start >= kBlock + kLookahead ? (size - start - kLookahead) / kBlock : 0;
       whole != 0; --whole, block += kBlock) {
    const unsigned zeros = Zeros(block);
    char* const first = out;
    out = ConvertBlock(block, out, state);
    if (zeros != 0) {
      const unsigned zero = LowestBit(zeros);
      return {static_cast<std::size_t>(block - s) + zero,
              first + kCompaction.placeOf[state.shortened][zero]};
    }
  }
  const auto at = static_cast<std::size_t>(block - s);
  if (at == size || std::memchr(s + at, 0, size - at) == nullptr) return {kNoTerminator, out};
  std::uint8_t tail[3 * kBlock] = {};
  std::memcpy(tail, s + at, size - at);
  for (std::size_t k = 0;; k += kBlock) {
    const unsigned zeros = Zeros(tail + k);
    char* const first = out;
    out = ConvertBlock(tail + k, out, state);
    if (zeros != 0) {
      const unsigned zero = LowestBit(zeros);
      return {at + k + zero, first + kCompaction.placeOf[state.shortened][zero]};
    }
  }
}

// The C library asked the processor as the program started, and its answer
// is read from its table. Without that table the one CPUID leaf that tells
// is asked directly. The compiler's own check (__builtin_cpu_supports) asks
// about ten leaves when the program starts, and under a hypervisor every
// CPUID is a trip out of the machine: about 5 us each on a VM, or 3% of
// converting a 160 KB scenario.
bool HasSsse3() {
#ifdef CPU_FEATURE_ACTIVE
  return CPU_FEATURE_ACTIVE(SSSE3);
#else
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
#endif
}

}  // namespace quolvex

#else

namespace quolvex {

char* ConvertTextSsse3(std::string_view source, char* out) { return ConvertTextPlain(source, out); }

ConvertedCString ConvertCStringSsse3(std::string_view rest, char* out) {
  return ConvertCStringPlain(rest, out);
}

bool HasSsse3() { return false; }

}  // namespace quolvex

#endif
