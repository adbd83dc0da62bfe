// The character conversion of one piece of scenario text: name placeholders,
// the leading bracket pair and the hiragana on the piece's two-byte grid.
#include "core/reader/char_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

std::string Hex(const std::string& s) {
  std::string hex;
  char digits[4];
  for (unsigned char b : s) {
    std::snprintf(digits, sizeof digits, "%02X ", b);
    hex += digits;
  }
  return hex;
}

std::string Converted(const std::string& source) {
  TextBuffer dest;
  AppendConvertedText(dest, source);
  return std::string(dest.view());
}

struct Case {
  const char* why;
  std::string source;
  std::string result;
};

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
      {"leading bracket pair dropped", Bytes({0x81, 0x79, 0x81, 0x7A, 0x82, 0xA0}), Bytes({0xB1})},
      {"bracket pair only at the start", Bytes({0x41, 0x81, 0x79, 0x81, 0x7A}),
       Bytes({0x41, 0x81, 0x79, 0x81, 0x7A})},
      {"only the first leading pair", Bytes({0x81, 0x79, 0x81, 0x7A, 0x81, 0x79, 0x81, 0x7A}),
       Bytes({0x81, 0x79, 0x81, 0x7A})},
      {"bracket pair alone", Bytes({0x81, 0x79, 0x81, 0x7A}), ""},
      {"half a bracket pair stays", Bytes({0x81, 0x79, 0x81}), Bytes({0x81, 0x79, 0x81})},
      {"lone lead byte at the end", Bytes({0x41, 0x82}), Bytes({0x41, 0x82})},
      {"empty", "", ""},
      // Pairs are taken on the grid whatever the characters are.
      {"straddling pair converts", Bytes({0x41, 0x81, 0x82, 0xB1}), Bytes({0x41, 0x81, 0xBA})},
      {"second byte 82 of a character, then a hiragana", Bytes({0x81, 0x82, 0x82, 0xA0}),
       Bytes({0x81, 0x82, 0xB1})},
      // Replacements keep the grid of what follows them.
      {"given name keeps the grid", Bytes({0x41, 0x81, 0x96, 0x82, 0x60, 0x82, 0xA0}),
       Bytes({0x41, 0x97, 0x53, 0x88, 0xEA, 0x82, 0xA0})},
      {"surname keeps the grid", Bytes({0x81, 0x96, 0x82, 0x61, 0x42, 0x43, 0x82, 0xA2}),
       Bytes({0x91, 0x8A, 0x91, 0xF2, 0x42, 0x43, 0xB2})},
      {"0x80 and 0xFD lead two-byte characters",
       Bytes({0x80, 0x41, 0x82, 0xA0, 0xFD, 0x42, 0x82, 0xA2}),
       Bytes({0x80, 0x41, 0xB1, 0xFD, 0x42, 0xB2})},
      {"0xA0 and 0xDF are single bytes", Bytes({0xA0, 0xDF, 0x82, 0xA0}),
       Bytes({0xA0, 0xDF, 0xB1})},
      {"0x7F and 0x01 are single bytes", Bytes({0x7F, 0x82, 0xA0, 0x01, 0x82, 0xA0}),
       Bytes({0x7F, 0x82, 0xA0, 0x01, 0xB1})},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Hex(Converted(k.source)), Hex(k.result)) << k.why;
  }
}

TEST(CharConversion, AppendsToWhatTheDestinationHolds) {
  TextBuffer dest;
  dest.append("ab");
  AppendConvertedText(dest, Bytes({0x82, 0xA0}));
  EXPECT_EQ(Hex(std::string(dest.view())), Hex(Bytes({'a', 'b', 0xB1})));
}

// The tables as the target character set lists them, decoded from their
// characters: hiragana U+3041 to U+3093 are Shift_JIS 82 9F to 82 F1, and
// half-width katakana U+FF61 to U+FF9F are Shift_JIS A1 to DF.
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
std::vector<std::uint32_t> CodePoints(const char* utf8) {
  std::vector<std::uint32_t> points;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    points.push_back(((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
    p += 3;
  }
  return points;
}

std::string ShiftJisOf(std::uint32_t point) {
  if (point >= 0x3041 && point <= 0x3093)
    return Bytes({0x82, static_cast<int>(0x9F + point - 0x3041)});
  if (point >= 0xFF61 && point <= 0xFF9F) return Bytes({static_cast<int>(0xA1 + point - 0xFF61)});
  ADD_FAILURE() << "no Shift_JIS for U+" << std::hex << point;
  return "";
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

// The conversion spelled out the slow way: a copy pass that notes where each
// character of its output starts, then a kana pass over the even offsets.
std::string ReferenceConversion(const std::string& source) {
  std::set<int> hiragana;
  for (std::uint32_t point : CodePoints(kHiraganaTable)) {
    hiragana.insert(static_cast<unsigned char>(ShiftJisOf(point)[1]));
  }
  const auto byte = [&](std::size_t at) -> int {
    return at < source.size() ? static_cast<unsigned char>(source[at]) : 0;
  };
  std::string copied;
  std::vector<bool> starts;
  const auto put = [&](const std::string& bytes, bool twoByte) {
    copied += bytes;
    starts.push_back(true);
    if (twoByte) starts.push_back(false);
  };
  std::size_t i = source.compare(0, 4, Bytes({0x81, 0x79, 0x81, 0x7A})) == 0 ? 4 : 0;
  while (i < source.size()) {
    const int b = byte(i);
    const bool lead = (b >= 0x80 && b <= 0x9F) || b >= 0xE0;
    if (!lead || i + 1 == source.size()) {
      put(source.substr(i, 1), false);
      ++i;
    } else if (b == 0x81 && byte(i + 1) == 0x96 && byte(i + 2) == 0x82 && byte(i + 3) >= 0x60) {
      put(byte(i + 3) == 0x60 ? Bytes({0x97, 0x53}) : Bytes({0x91, 0x8A}), true);
      put(byte(i + 3) == 0x60 ? Bytes({0x88, 0xEA}) : Bytes({0x91, 0xF2}), true);
      i += 4;
    } else {
      put(source.substr(i, 2), true);
      i += 2;
    }
  }
  const std::vector<std::uint32_t> katakana = CodePoints(kKatakanaTable);
  std::string result;
  for (std::size_t r = 0; r < copied.size(); r += 2) {
    const int first = static_cast<unsigned char>(copied[r]);
    const int second = r + 1 < copied.size() ? static_cast<unsigned char>(copied[r + 1]) : 0;
    if (first == 0x82 && r + 1 < copied.size() && hiragana.count(second) != 0) {
      const auto entry = std::distance(hiragana.begin(), hiragana.find(second));
      result += ShiftJisOf(katakana[static_cast<std::size_t>(entry)]);
      continue;
    }
    result += copied.substr(r, 2);
  }
  return result;
}

struct Implementation {
  const char* name;
  void (*convert)(TextBuffer&, std::string_view);
};

// The conversion as the program chooses it, and each implementation that
// this processor runs.
std::vector<Implementation> Implementations() {
  std::vector<Implementation> all = {{"AppendConvertedText", AppendConvertedText},
                                     {"portable", AppendConvertedTextPortable}};
  if (HasSsse3()) all.push_back({"SSSE3", AppendConvertedTextSsse3});
  return all;
}

// Random pieces of every length up to 80, from bytes that the conversion
// treats specially, appended behind texts of every length so that a piece
// meets every alignment.
TEST(CharConversion, AgreesWithTheCharacterByCharacterConversion) {
  static constexpr std::uint8_t kAlphabet[] = {
      0x82, 0x82, 0x82, 0xA0, 0xA2, 0xB1, 0xF1, 0xF0, 0x9F, 0xAA, 0x81, 0x81, 0x96, 0x96, 0x60,
      0x61, 0x5F, 0x79, 0x7A, 0x41, 0x88, 0xE0, 0x80, 0xFD, 0xFF, 0xDF, 0x7F, 0x01, 0x50, 0x97};
  std::mt19937 random(12345);
  for (int round = 0; round < 60000; ++round) {
    std::string source;
    if (random() % 8 == 0) source = Bytes({0x81, 0x79, 0x81, 0x7A});
    const std::size_t length = random() % 81;
    while (source.size() < length) {
      const auto pick = random() % (sizeof kAlphabet + 8);
      source += static_cast<char>(pick < sizeof kAlphabet ? kAlphabet[pick] : 1 + random() % 255);
    }
    const std::string before(random() % 16, 'p');
    const std::string expected = Hex(before + ReferenceConversion(source));
    for (const Implementation& implementation : Implementations()) {
      TextBuffer dest;
      dest.append(before);
      implementation.convert(dest, source);
      ASSERT_EQ(Hex(std::string(dest.view())), expected)
          << implementation.name << ", source " << Hex(source);
    }
  }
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

// The SSSE3 conversion against the portable one, which the reference above
// checks: two million random and realistic texts, each in memory of its own
// exact size so that the sanitizers see any read past it, converted in
// batches behind what the destination already holds.
TEST(CharConversion, Ssse3AgreesWithThePortableConversion) {
  if (!HasSsse3()) GTEST_SKIP() << "no SSSE3 conversion on this processor";
  static constexpr std::uint8_t kAlphabet[] = {0x82, 0x82, 0x82, 0x81, 0x81, 0x96, 0x96, 0x60,
                                               0x61, 0xA0, 0xA2, 0xF1, 0x79, 0x7A, 0x00, 0x9F};
  std::mt19937 random(4242);
  constexpr int kBatches = 2000;
  constexpr int kTexts = 1000;
  std::vector<std::vector<char>> texts(kTexts);
  for (int batch = 0; batch < kBatches; ++batch) {
    for (std::vector<char>& text : texts) {
      const std::size_t length = random() % (batch % 4 == 0 ? 200 : 60);
      if (batch % 2 == 0) {
        const std::string realistic = RealisticText(random, length / 2);
        text.assign(realistic.begin(), realistic.end());
      } else {
        text.resize(length);
        for (char& b : text) {
          const auto pick = random() % (sizeof kAlphabet + 4);
          b = static_cast<char>(pick < sizeof kAlphabet ? kAlphabet[pick] : random() % 256);
        }
      }
      text.shrink_to_fit();
    }
    TextBuffer portable;
    TextBuffer ssse3;
    const std::string before(static_cast<std::size_t>(batch % 16), 'p');
    portable.append(before);
    ssse3.append(before);
    for (const std::vector<char>& text : texts) {
      const std::string_view source(text.data(), text.size());
      AppendConvertedTextPortable(portable, source);
      AppendConvertedTextSsse3(ssse3, source);
    }
    if (portable.view() == ssse3.view()) continue;
    for (const std::vector<char>& text : texts) {  // find the first text that differs
      const std::string_view source(text.data(), text.size());
      TextBuffer one;
      TextBuffer other;
      AppendConvertedTextPortable(one, source);
      AppendConvertedTextSsse3(other, source);
      ASSERT_EQ(Hex(std::string(other.view())), Hex(std::string(one.view())))
          << "source " << Hex(std::string(source));
    }
    FAIL() << "batch " << batch << " differs only as a whole";
  }
}

// The one-pass conversion of a zero-terminated text against the conversion
// of the text cut at its 0x00: any bytes after the 0x00, texts that end at
// every distance from the end of what may be read, and none that ends.
TEST(CharConversion, ZeroTerminatedTextConvertsAsTheTextCutAtItsZero) {
  struct CStringImplementation {
    const char* name;
    std::size_t (*convert)(TextBuffer&, std::string_view);
  };
  std::vector<CStringImplementation> all = {{"AppendConvertedCString", AppendConvertedCString},
                                            {"portable", AppendConvertedCStringPortable}};
  if (HasSsse3()) all.push_back({"SSSE3", AppendConvertedCStringSsse3});
  std::mt19937 random(777);
  for (int round = 0; round < 75000; ++round) {
    // Realistic text, random bytes, and plain text (bytes below 0x80, which
    // may be copied as they are) with now and then one byte of 0x80 or more.
    const int kind = round % 3;
    std::string text = kind == 0 ? RealisticText(random, random() % 30) : std::string();
    if (kind != 0) {
      const std::size_t length = random() % (kind == 1 ? 70 : 24);
      while (text.size() < length) {
        text += static_cast<char>(1 + random() % (kind == 1 ? 255 : 127));
      }
      if (kind == 2 && !text.empty() && random() % 2 == 0) {
        text[random() % text.size()] = static_cast<char>(0x80 + random() % 128);
      }
    }
    std::string after;
    const std::size_t afterLength = random() % 3 == 0 ? 0 : random() % 40;
    while (after.size() < afterLength) after += static_cast<char>(random() % 256);
    const bool terminated = random() % 16 != 0;
    // Exactly the bytes that may be read, in memory of their own.
    std::vector<char> rest(text.begin(), text.end());
    if (terminated) {
      rest.push_back('\0');
      rest.insert(rest.end(), after.begin(), after.end());
    }
    rest.shrink_to_fit();
    TextBuffer expected;
    expected.append("p");
    AppendConvertedText(expected, text);
    for (const CStringImplementation& implementation : all) {
      TextBuffer dest;
      dest.append("p");
      const std::size_t length =
          implementation.convert(dest, std::string_view(rest.data(), rest.size()));
      if (!terminated) {
        ASSERT_EQ(length, kNoTerminator) << implementation.name << ", text " << Hex(text);
        continue;
      }
      ASSERT_EQ(length, text.size()) << implementation.name << ", text " << Hex(text);
      ASSERT_EQ(Hex(std::string(dest.view())), Hex(std::string(expected.view())))
          << implementation.name << ", text " << Hex(text) << ", then 00 " << Hex(after);
    }
  }
}

// Zero-terminated texts long enough that the one-pass conversion takes
// more room while it writes, into a fresh destination whose bytes move as
// it grows: a name waiting for its last byte across the move must still
// land where the text went.
TEST(CharConversion, LongZeroTerminatedTextKeepsItsNamesWhenTheRoomMoves) {
  struct CStringImplementation {
    const char* name;
    std::size_t (*convert)(TextBuffer&, std::string_view);
  };
  std::vector<CStringImplementation> all = {{"portable", AppendConvertedCStringPortable}};
  if (HasSsse3()) all.push_back({"SSSE3", AppendConvertedCStringSsse3});
  std::mt19937 random(31337);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t wanted = 200 + random() % 1800;
    while (text.size() < wanted) {
      // Placeholders far more often than in message text, at every offset.
      text += random() % 3 == 0 ? Bytes({0x81, 0x96, 0x82, static_cast<int>(0x60 + random() % 2)})
                                : RealisticText(random, 1);
    }
    std::vector<char> rest(text.begin(), text.end());
    rest.push_back('\0');
    TextBuffer expected;
    AppendConvertedText(expected, text);
    for (const CStringImplementation& implementation : all) {
      TextBuffer dest;
      const std::size_t length =
          implementation.convert(dest, std::string_view(rest.data(), rest.size()));
      ASSERT_EQ(length, text.size()) << implementation.name << ", text " << Hex(text);
      ASSERT_EQ(Hex(std::string(dest.view())), Hex(std::string(expected.view())))
          << implementation.name << ", text " << Hex(text);
    }
  }
}

}  // namespace
}  // namespace quolvex::testing
