// The character conversion of one piece of scenario text: name placeholders,
// the leading bracket pair and the hiragana on the piece's two-byte grid.
#include "core/reader/char_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/kana_table.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

std::string Hex(std::string_view s) {
  std::string hex;
  char digits[4];
  for (unsigned char b : s) {
    std::snprintf(digits, sizeof digits, "%02X ", b);
    hex += digits;
  }
  return hex;
}

// Bytes at the very end of memory of their own, so that the sanitizers
// catch a read or a write past them.
class Guarded {
 public:
  explicit Guarded(std::size_t size) : bytes_(std::make_unique<char[]>(size)), size_(size) {}
  explicit Guarded(std::string_view text) : Guarded(text.size()) {
    std::copy(text.begin(), text.end(), bytes_.get());
  }
  char* data() { return bytes_.get(); }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

// Exactly the room that the conversion of `size` bytes may write to.
Guarded RoomFor(std::size_t size) { return Guarded(MostConvertedBytes(size) + kConversionSlack); }

struct Implementation {
  const char* name;
  char* (*text)(std::string_view, char*);
  ConvertedCString (*cstring)(std::string_view, char*);
};

// The conversion as the program chooses it, and each implementation that
// this processor runs.
std::vector<Implementation> Implementations() {
  std::vector<Implementation> all = {{"chosen", ConvertText, ConvertCString},
                                     {"plain", ConvertTextPlain, ConvertCStringPlain}};
  if (HasSsse3()) all.push_back({"SSSE3", ConvertTextSsse3, ConvertCStringSsse3});
  return all;
}

std::string ConvertedBy(const Implementation& implementation, std::string_view source) {
  Guarded text(source);
  Guarded room = RoomFor(source.size());
  const char* end = implementation.text(text.view(), room.data());
  return {room.data(), static_cast<std::size_t>(end - room.data())};
}

struct CStringResult {
  std::size_t length;
  std::string text;  // empty without a terminator
};

// `rest` converted as a zero-terminated text from memory that ends where it does.
CStringResult CStringConvertedBy(const Implementation& implementation, std::string_view rest) {
  Guarded bytes(rest);
  Guarded room = RoomFor(rest.size());
  const ConvertedCString converted = implementation.cstring(bytes.view(), room.data());
  if (converted.length == kNoTerminator) return {kNoTerminator, ""};
  return {converted.length,
          std::string(room.data(), static_cast<std::size_t>(converted.end - room.data()))};
}

std::string Converted(const std::string& source) {
  return ConvertedBy(Implementations()[0], source);
}

struct Case {
  const char* why;
  std::string source;
  std::string result;
};

// Each implementation, on a text of known length and on the same text
// zero-terminated with bytes after the 0x00 that would change it, and
// unterminated.
TEST(CharConversion, ExampleTable) {
  const Case cases[] = {
      {"hiragana at offset 0", Bytes({0x82, 0xA0}), Bytes({0xB1})},
      {"hiragana at an odd offset", Bytes({0x41, 0x82, 0xA0}), Bytes({0x41, 0x82, 0xA0})},
      {"two single bytes restore the grid", Bytes({0x41, 0x42, 0x82, 0xA0}),
       Bytes({0x41, 0x42, 0xB1})},
      {"half-width katakana shifts the grid", Bytes({0xB1, 0x82, 0xA0}), Bytes({0xB1, 0x82, 0xA0})},
      {"voiced hiragana stays, the next converts", Bytes({0x82, 0xAA, 0x82, 0xA9}),
       Bytes({0x82, 0xAA, 0xB6})},
      {"given name, then two hiragana", Bytes({0x81, 0x96, 0x82, 0x60, 0x82, 0xB3, 0x82, 0xF1}),
       Bytes({0x97, 0x53, 0x88, 0xEA, 0xBB, 0xDD})},
      {"surname", Bytes({0x81, 0x96, 0x82, 0x61}), Bytes({0x91, 0x8A, 0x91, 0xF2})},
      {"surname from B", Bytes({0x81, 0x96, 0x82, 0x62}), Bytes({0x91, 0x8A, 0x91, 0xF2})},
      {"surname from a hiragana", Bytes({0x81, 0x96, 0x82, 0xA0}), Bytes({0x91, 0x8A, 0x91, 0xF2})},
      {"surname from the last second byte", Bytes({0x81, 0x96, 0x82, 0xFF}),
       Bytes({0x91, 0x8A, 0x91, 0xF2})},
      {"asterisk and full-width digit stay", Bytes({0x81, 0x96, 0x82, 0x50}),
       Bytes({0x81, 0x96, 0x82, 0x50})},
      {"asterisk and 82 5F stay", Bytes({0x81, 0x96, 0x82, 0x5F}), Bytes({0x81, 0x96, 0x82, 0x5F})},
      {"asterisk, other lead byte", Bytes({0x81, 0x96, 0x83, 0x60}),
       Bytes({0x81, 0x96, 0x83, 0x60})},
      {"asterisk at the end", Bytes({0x81, 0x96}), Bytes({0x81, 0x96})},
      {"asterisk, lone lead byte", Bytes({0x81, 0x96, 0x82}), Bytes({0x81, 0x96, 0x82})},
      {"asterisk as a second byte is no placeholder", Bytes({0x88, 0x81, 0x96, 0x82, 0x60}),
       Bytes({0x88, 0x81, 0x96, 0x82, 0x60})},
      {"leading bracket pair dropped", Bytes({0x81, 0x79, 0x81, 0x7A, 0x82, 0xA0}), Bytes({0xB1})},
      {"bracket pair only at the start", Bytes({0x41, 0x81, 0x79, 0x81, 0x7A}),
       Bytes({0x41, 0x81, 0x79, 0x81, 0x7A})},
      {"only the first leading pair", Bytes({0x81, 0x79, 0x81, 0x7A, 0x81, 0x79, 0x81, 0x7A}),
       Bytes({0x81, 0x79, 0x81, 0x7A})},
      {"bracket pair alone", Bytes({0x81, 0x79, 0x81, 0x7A}), ""},
      {"half a bracket pair stays", Bytes({0x81, 0x79, 0x81}), Bytes({0x81, 0x79, 0x81})},
      {"lone lead byte at the end", Bytes({0x41, 0x82}), Bytes({0x41, 0x82})},
      {"empty", "", ""},
      // A pair is converted only where it is a whole character: the second
      // byte of one character and the first of the next are never merged.
      {"straddling pair stays", Bytes({0x41, 0x81, 0x82, 0xB1}), Bytes({0x41, 0x81, 0x82, 0xB1})},
      {"straddled byte that leads a character", Bytes({0x41, 0x81, 0x82, 0xE0, 0x41}),
       Bytes({0x41, 0x81, 0x82, 0xE0, 0x41})},
      {"second byte 82 of a character, then a hiragana", Bytes({0x81, 0x82, 0x82, 0xA0}),
       Bytes({0x81, 0x82, 0xB1})},
      // Replacements keep the grid of what follows them, and their 82 X is
      // the name's by then.
      {"given name keeps the grid", Bytes({0x41, 0x81, 0x96, 0x82, 0x60, 0x82, 0xA0}),
       Bytes({0x41, 0x97, 0x53, 0x88, 0xEA, 0x82, 0xA0})},
      {"surname keeps the grid", Bytes({0x81, 0x96, 0x82, 0x61, 0x42, 0x43, 0x82, 0xA2}),
       Bytes({0x91, 0x8A, 0x91, 0xF2, 0x42, 0x43, 0xB2})},
      {"a placeholder's X = 82 on the grid is no hiragana",
       Bytes({0x41, 0x81, 0x96, 0x82, 0x82, 0xA0}), Bytes({0x41, 0x91, 0x8A, 0x91, 0xF2, 0xA0})},
      {"0x80 and 0xFD lead two-byte characters",
       Bytes({0x80, 0x41, 0x82, 0xA0, 0xFD, 0x42, 0x82, 0xA2}),
       Bytes({0x80, 0x41, 0xB1, 0xFD, 0x42, 0xB2})},
      {"0xA0 and 0xDF are single bytes", Bytes({0xA0, 0xDF, 0x82, 0xA0}),
       Bytes({0xA0, 0xDF, 0xB1})},
      {"0x7F and 0x01 are single bytes", Bytes({0x7F, 0x82, 0xA0, 0x01, 0x82, 0xA0}),
       Bytes({0x7F, 0x82, 0xA0, 0x01, 0xB1})},
  };
  // After the 0x00: what would make the last byte a pair or a placeholder.
  const std::string after = Bytes({0xA0, 0x82, 0x60, 0x82, 0xA0});
  for (const Implementation& implementation : Implementations()) {
    for (const Case& k : cases) {
      EXPECT_EQ(Hex(ConvertedBy(implementation, k.source)), Hex(k.result))
          << implementation.name << ": " << k.why;
      const CStringResult terminated =
          CStringConvertedBy(implementation, k.source + std::string(1, '\0') + after);
      EXPECT_EQ(terminated.length, k.source.size()) << implementation.name << ": " << k.why;
      EXPECT_EQ(Hex(terminated.text), Hex(k.result)) << implementation.name << ": " << k.why;
      EXPECT_EQ(CStringConvertedBy(implementation, k.source).length, kNoTerminator)
          << implementation.name << ": " << k.why;
    }
  }
}

TEST(CharConversion, EveryPlainHiraganaBecomesItsHalfWidthKatakana) {
  const std::vector<std::uint32_t> hiragana = CodePoints(kHiraganaTable);
  const std::vector<std::uint32_t> katakana = CodePoints(kKatakanaTable);
  ASSERT_EQ(hiragana.size(), 46u);
  ASSERT_EQ(katakana.size(), 46u);
  std::string allHiragana;
  std::string allKatakana;
  std::set<int> converted;
  for (std::size_t k = 0; k < 46; ++k) {
    const std::string from = ShiftJisOf(hiragana[k]);
    const std::string to = ShiftJisOf(katakana[k]);
    ASSERT_EQ(from.size(), 2u);
    ASSERT_EQ(to.size(), 1u);
    EXPECT_EQ(Hex(Converted(from)), Hex(to)) << "entry " << k;
    allHiragana += from;
    allKatakana += to;
    converted.insert(static_cast<unsigned char>(from[1]));
  }
  // All 46 in one piece: each stands on the even grid.
  EXPECT_EQ(Hex(Converted(allHiragana)), Hex(allKatakana));
  // Every other character led by 0x82 (voiced, small, the unlisted ones,
  // letters and digits) stays as it is.
  for (int second = 0x01; second <= 0xFF; ++second) {
    if (converted.count(second) != 0) continue;
    const std::string character = Bytes({0x82, second});
    EXPECT_EQ(Hex(Converted(character)), Hex(character)) << "82 " << std::hex << second;
  }
  // Only characters led by 0x82 are hiragana.
  EXPECT_EQ(Hex(Converted(Bytes({0x83, 0xA0}))), Hex(Bytes({0x83, 0xA0})));
}

// Text of the kinds that the conversion treats differently, as message text
// mixes them: hiragana, kanji, punctuation, single bytes that shift the grid,
// the placeholders and asterisks that are none, now and then the bracket pair.
std::string RealisticText(std::mt19937& random, std::size_t characters) {
  std::string text;
  if (random() % 20 == 0) text = Bytes({0x81, 0x79, 0x81, 0x7A});
  for (std::size_t k = 0; k < characters; ++k) {
    const auto kind = random() % 100;
    if (kind < 50) {
      text += Bytes({0x82, static_cast<int>(0x9F + random() % 0x53)});
    } else if (kind < 75) {
      text += Bytes(
          {static_cast<int>(0x88 + random() % 0x18), static_cast<int>(0x40 + random() % 0xBC)});
    } else if (kind < 84) {
      text += Bytes({0x81, static_cast<int>(0x41 + random() % 0x40)});
    } else if (kind < 92) {
      static constexpr char kSingles[] = "ABCxyz019 !?.\xB1\xB2\xDD";
      text += kSingles[random() % (sizeof kSingles - 1)];
    } else if (kind < 97) {
      text += Bytes({0x81, 0x96, 0x82, static_cast<int>(0x5E + random() % 6)});
    } else {
      text += Bytes({0x81, 0x96, static_cast<int>(0x80 + random() % 4), 0x60});
    }
  }
  return text;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The program asks CPUID itself; the compiler's check must agree.
TEST(CharConversion, TheProcessorCheckAgreesWithTheCompilers) {
  __builtin_cpu_init();
  EXPECT_EQ(HasSsse3(), static_cast<bool>(__builtin_cpu_supports("ssse3")));
}
#endif

// The SSSE3 conversion of `rest` against the plain one: as a text of known
// length, and as a zero-terminated one.
::testing::AssertionResult Ssse3AsPlain(const std::string& rest) {
  const Implementation plain = {"plain", ConvertTextPlain, ConvertCStringPlain};
  const Implementation ssse3 = {"SSSE3", ConvertTextSsse3, ConvertCStringSsse3};
  const std::string expected = Hex(ConvertedBy(plain, rest));
  const std::string got = Hex(ConvertedBy(ssse3, rest));
  if (got != expected) {
    return ::testing::AssertionFailure()
           << "text " << Hex(rest) << "\n gives " << got << "\n not    " << expected;
  }
  const CStringResult expectedCString = CStringConvertedBy(plain, rest);
  const CStringResult gotCString = CStringConvertedBy(ssse3, rest);
  if (gotCString.length != expectedCString.length || gotCString.text != expectedCString.text) {
    return ::testing::AssertionFailure()
           << "zero-terminated " << Hex(rest) << "\n gives length " << gotCString.length << ", "
           << Hex(gotCString.text) << "\n not length " << expectedCString.length << ", "
           << Hex(expectedCString.text);
  }
  return ::testing::AssertionSuccess();
}

// Pieces that the sixteen-byte blocks handle across their edges, each put
// at every offset of a block and on both sides of the grid, then followed
// by what makes a pair or a placeholder with its last bytes.
TEST(CharConversion, Ssse3AgreesWithThePlainConversionAtEveryOffset) {
  if (!HasSsse3()) GTEST_SKIP() << "no SSSE3 conversion on this processor";
  const std::string pieces[] = {
      Bytes({0x81, 0x96, 0x82, 0x60}),              // given name
      Bytes({0x81, 0x96, 0x82, 0x82, 0xA0}),        // surname, its X a lead byte, then a kana byte
      Bytes({0x81, 0x96, 0x82, 0xFF, 0x82, 0xA0}),  // surname, then a hiragana
      Bytes({0x81, 0x96, 0x81, 0x96, 0x82, 0x61}),  // an asterisk, then a placeholder
      Bytes({0x81, 0x96}),                          // asterisk without a name
      Bytes({0x81, 0x96, 0x82}),                    // asterisk, lone lead byte
      Bytes({0x82}),                                // lone lead byte
      Bytes({0xE0, 0xE0, 0xE0, 0x82, 0xA0}),        // a run of lead bytes, odd
      Bytes({0xE0, 0xE0, 0x82, 0xA0}),              // and even
      Bytes({0x81, 0x82, 0x82, 0xA0, 0x81, 0x82, 0xB1}),  // 82 as a second byte
      Bytes({0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0x82, 0xA6, 0x82, 0xA8, 0x82, 0xA9, 0x82, 0xAB,
             0x82, 0xAD, 0x82, 0xAF}),              // hiragana for more than a block
      Bytes({0x81, 0x79, 0x81, 0x7A, 0x82, 0xA0}),  // the bracket pair, dropped only at offset 0
  };
  const std::string ends[] = {"", Bytes({0xA0}), Bytes({0x82, 0xA0}), Bytes({0x60, 0x41, 0x42})};
  for (const std::string& piece : pieces) {
    for (std::size_t offset = 0; offset < 40; ++offset) {
      for (const std::string& end : ends) {
        // Single bytes before the piece, or two-byte characters and one.
        const std::string singles(offset, 'a');
        std::string mixed;
        while (mixed.size() + 2 <= offset) mixed += Bytes({0x88, 0x9F});
        if (mixed.size() < offset) mixed += 'b';
        ASSERT_TRUE(Ssse3AsPlain(singles + piece + end));
        ASSERT_TRUE(Ssse3AsPlain(mixed + piece + end));
        ASSERT_TRUE(Ssse3AsPlain(piece + singles + end));
      }
    }
  }
}

// The 0x00 at every place of three blocks, in realistic text and in plain
// text with one byte of 0x80 or more (which the SSSE3 code may copy as it
// is), with bytes after it that would change the text if they were
// converted.
TEST(CharConversion, Ssse3StopsAtTheZeroWhereverItIs) {
  if (!HasSsse3()) GTEST_SKIP() << "no SSSE3 conversion on this processor";
  std::mt19937 random(99);
  for (int round = 0; round < 400; ++round) {
    std::string text = RealisticText(random, 40);
    if (round % 2 == 1) {
      text = std::string(60, 'a');
      text[random() % 24] = static_cast<char>(0x80 + random() % 128);
    }
    for (std::size_t zero = 0; zero < 48 && zero < text.size(); ++zero) {
      std::string rest = text;
      rest[zero] = '\0';
      ASSERT_TRUE(Ssse3AsPlain(rest));
      ASSERT_TRUE(Ssse3AsPlain(rest.substr(0, zero + 1)));  // the 0x00 as the last byte
    }
  }
}

// Random and realistic texts of every length up to a few blocks, and now
// and then long ones, each alone in its memory: of known length, with a
// 0x00 and bytes after it, and without a 0x00.
TEST(CharConversion, Ssse3AgreesWithThePlainConversionOnRandomTexts) {
  if (!HasSsse3()) GTEST_SKIP() << "no SSSE3 conversion on this processor";
  static constexpr std::uint8_t kAlphabet[] = {
      0x82, 0x82, 0x82, 0xA0, 0xA2, 0xB1, 0xF1, 0xF0, 0x9F, 0xAA, 0x81, 0x81, 0x96, 0x96, 0x60,
      0x61, 0x5F, 0x79, 0x7A, 0x41, 0x88, 0xE0, 0x80, 0xFD, 0xFF, 0xDF, 0x7F, 0x01, 0x50, 0x00};
  std::mt19937 random(4242);
  for (int round = 0; round < 200000; ++round) {
    const std::size_t length = random() % (round % 100 == 0 ? 3000 : 80);
    std::string text;
    if (round % 2 == 0) {
      text = RealisticText(random, length / 2);
      if (random() % 2 == 0) text += std::string(1, '\0') + RealisticText(random, random() % 20);
    } else {
      if (random() % 8 == 0) text = Bytes({0x81, 0x79, 0x81, 0x7A});
      while (text.size() < length) {
        const auto pick = random() % (sizeof kAlphabet + 8);
        text += static_cast<char>(pick < sizeof kAlphabet ? kAlphabet[pick] : random() % 256);
      }
    }
    ASSERT_TRUE(Ssse3AsPlain(text));
  }
}

}  // namespace
}  // namespace quolvex::testing
