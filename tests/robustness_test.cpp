// Robustness: every prefix of well-formed scenarios, single-byte changes of
// a short one and malformed operands. Every run must end in one of its three
// ways, and what a stopped run committed must be exactly what the full run
// had committed by then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/convert_checks.h"
#include "tests/support/fixup_oracle.h"
#include "tests/support/text_checks.h"

namespace quolvex::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

constexpr std::string_view kBanner = "quolvex ... scene.txt\n";

// The endings that every conversion must keep to, whatever its input.
void ExpectWellEnded(std::string_view image, const ConversionResult& r) {
  ASSERT_TRUE(StartsWith(r.stdoutText, kBanner)) << r.stdoutText;
  switch (r.status) {
    case kSuccess: {
      EXPECT_EQ(r.stdoutText, kBanner);
      EXPECT_EQ(r.stderrText, "");
      const char* violation = FixupViolation(image, r.script);
      EXPECT_EQ(violation, nullptr) << violation;
      break;
    }
    case kRejected:
      EXPECT_EQ(r.stdoutText, std::string(kBanner) + "Error\n");
      EXPECT_TRUE(StartsWith(r.stderrText, "quolvex: scene.txt: error at offset 0x"))
          << r.stderrText;
      break;
    case kAssertionFailed:
      EXPECT_EQ(r.stdoutText, kBanner);
      EXPECT_TRUE(StartsWith(r.stderrText, "Assertion failed: ")) << r.stderrText;
      break;
    default:
      ADD_FAILURE() << "exit status " << r.status;
  }
}

// The reference scenarios below are built with operands of length 1 or
// more only, so each instruction reads exactly the bytes from its start to
// the next instruction's start, and no byte beyond.

Scenario& Message(Scenario& s, std::string_view text) { return s.Byte(0xfe).Str(text); }

// Every instruction family, jumps forward and backward and a call.
Scenario MixedScene() {
  Scenario s;
  const std::int32_t top = s.Here();
  s.Byte(0x60)
      .Byte(0x04)
      .Byte(0xfe)
      .Str("\x91\xe6\x88\xea")
      .Byte(0xfd)
      .Value(5)
      .Bytes({0x10, 0x03})
      .Value(7)
      .Byte(0x00);
  s.Bytes({0x0e, 0x01}).Str("BGM01");
  s.Bytes({0x0b, 0x01}).Str("BG_ROOM").Value(0);
  s.Bytes({0x0b, 0x10}).Str("DAYS").Value(3);
  Message(s, "\x81\x96\x82\x60\x81\x75\x82\xa8\x82\xcd\x82\xe6\x82\xa4\x81\x76");
  s.Byte(0x01).Bytes({0x02, 0x01});
  s.Bytes({0x19, 0x02}).Value(300).Var(5);
  s.Byte(0x3b).Value(20).Value(1).Byte(0x40).Value(21).Value(3);
  s.Bytes({0x59, 0x01}).Value(3).Str("name").Bytes({0x59, 0x02}).Value(4).Value(3);
  s.Bytes({0x5b, 0x01}).Value(30).Value(1).Value(2000).Var(3).Byte(0x00);
  s.Bytes({0x5c, 0x02}).Value(100).Value(2000).Value(1);
  s.Bytes({0x58, 0x01}).Value(2).Bytes({0x22, 0x00});
  s.Byte(0xfe).Str("yes").Byte(0x00).Byte(0xfe).Str("no").Byte(0xfd).Value(2).Byte(0x00).Byte(0x23);
  s.Bytes({0x15, '(', 0x3b}).Value(20).Value(1).Byte('&').Byte(0x52).Value(1).Var(2).Byte(')');
  s.Int32(s.Here() + 4 + 5);  // over the jump3 below
  s.Byte(0x1c).Int32(top);
  s.Bytes({0x0b, 0x24, 0x01}).Value(0).Value(26).Byte(0x04).Str("FGMI18");
  for (int k = 0; k < 7; ++k) s.Value(k);
  s.Bytes({0x0b, 0x22, 0x02})
      .Str("BG_PARK")
      .Value(0)
      .Byte(0x01)
      .Str("")
      .Byte(0x02)
      .Str("CH")
      .Value(9);
  s.Bytes({0x67, 0x01});
  for (int k = 0; k < 8; ++k) s.Value(k * 40);
  s.Byte(0x1b).Int32(top).Bytes({0x16, 0x02}).Value(9).Bytes({0x20, 0x01});
  s.Bytes({0x63, 0x20, 0x07}).Value(21).Bytes({0x6d, 0x02}).Value(1).Value(2).Value(3);
  s.Bytes({0x0e, 0x30}).Str("SE").Bytes({0x60, 0x20}).Byte(0x00);
  return s;
}

// The filter sequences, with jumps into text that they drop.
Scenario FilterScene() {
  Scenario s(5);
  Message(s, "before");
  const std::int32_t block = s.Here();
  s.Bytes({0x15, '(', 0x38}).Value(1).Value(1998).Byte(')').Int32(0);
  for (int k = 0; k < 7; ++k) s.Bytes({0x19, 0x03});
  Message(s, "kept");
  s.Bytes({0x15, '(', 0x3a}).Value(2).Value(0).Byte('&').Byte(0x36).Value(1998).Value(0).Byte(')');
  s.Int32(block);
  s.Bytes({0x0e, 0x03}).Str("BGM02");
  for (int k = 0; k < 39; ++k) s.Bytes({0x6d, 0x03});
  s.Byte(0x1c).Int32(block);
  s.Bytes({0x15, '(', 0x37}).Value(1994).Value(1).Byte(')').Int32(0);
  const std::int32_t bits = s.Here();
  s.Bytes({0x15, '(', 0x37}).Value(5).Value(1).Byte(')').Int32(0);
  s.Bytes({0x31, 0x02, 0x73, 0x1d}).Value(1).Bytes({0x16, 0x01}).Value(2).Bytes({0x6d, 0x20});
  s.Byte(0x1c).Int32(0);
  s.Byte(0x37).Value(100).Value(1).Byte(0x3b).Value(10).Value(4).Byte(0x3b).Value(12).Value(4);
  s.Byte(0x1c).Int32(bits).Byte(0x1b).Int32(bits + 12);  // the 0x73 inside the bit rule
  return s.Byte(0x00);
}

// An end instruction inside a block-rule sequence: the sequence runs on, and
// the bytes after it are never read.
Scenario EndInsideSequence() {
  Scenario s;
  Message(s, "last");
  s.Bytes({0x15, '(', 0x38}).Value(1).Value(1998).Byte(')').Int32(0);
  for (int k = 0; k < 7; ++k) {
    if (k == 2) {
      s.Byte(0x00);
    } else {
      s.Bytes({0x19, 0x03});
    }
  }
  Message(s, "kept");
  s.Bytes({0x15, '(', 0x3a}).Value(2).Value(0).Byte('&').Byte(0x36).Value(1998).Value(0).Byte(')');
  s.Int32(0);
  Message(s, "also kept");
  for (int k = 0; k < 39; ++k) s.Byte(0x01);
  s.Byte(0x1c).Int32(0);
  return s.Bytes({0x05, 0x05});
}

TEST(Truncation, EveryPrefixStopsWithWhatTheFullRunHadCommitted) {
  const Scenario scenes[] = {MixedScene(), FilterScene(), EndInsideSequence()};
  for (const Scenario& scene : scenes) {
    const std::string& image = scene.bytes();
    const ConversionResult full = ConvertImage(image);
    ASSERT_EQ(full.status, kSuccess) << full.stderrText;
    ExpectWellEnded(image, full);
    const Unpatched u = DecodeOnly(image);
    const auto codeStart = static_cast<std::size_t>(u.entries.front().imageOffset);
    const auto decodedEnd = static_cast<std::size_t>(u.cursor);
    ASSERT_LT(decodedEnd, image.size() + 1);
    for (std::size_t k = 0; k <= image.size(); ++k) {
      SCOPED_TRACE("prefix of " + std::to_string(k) + " of " + std::to_string(image.size()) +
                   " bytes");
      const std::string_view prefix(image.data(), k);
      const ConversionResult r = ConvertImage(prefix);
      ExpectWellEnded(prefix, r);
      if (k >= decodedEnd) {
        // Every byte that the full run read is there.
        EXPECT_EQ(r.status, kSuccess);
        EXPECT_EQ(r.script, full.script);
        continue;
      }
      ASSERT_EQ(r.status, kRejected);
      if (k <= codeStart) {
        // A header shorter than 28 bytes, or a code start at or past the end.
        EXPECT_EQ(r.script, "");
        continue;
      }
      // The first missing byte, k, belongs to the last instruction that
      // starts at or before it. Nothing of that instruction was committed,
      // everything before it was, placeholders unpatched.
      std::size_t i = 0;
      while (i + 1 < u.entries.size() &&
             static_cast<std::size_t>(u.entries[i + 1].imageOffset) <= k)
        ++i;
      EXPECT_EQ(r.script, u.out.substr(0, u.entries[i].outputOffset));
      if (HasFailure()) return;
    }
  }
}

// A short scenario in which every byte of the code matters.
Scenario ShortScene() {
  Scenario s;
  s.Bytes({0x0b, 0x01}).Str("BG").Value(0);
  s.Bytes({0x15, '(', 0x3b}).Value(3).Value(1).Byte(')').Int32(0);
  Message(s, "a");
  s.Bytes({0x5b, 0x01}).Value(0).Value(1).Byte(0x00);
  s.Byte(0x1c).Int32(6);
  return s.Byte(0x00);
}

// Values at the boundaries of the decoding decisions: the end, the message
// and branch opcodes, length fields 0 and 7, the variable flag, the
// condition and menu brackets, and the text item codes.
std::vector<int> ValuesToTry(std::uint8_t original) {
  if (!kUnderAddressSanitizer) {
    std::vector<int> all(256);
    for (int v = 0; v < 256; ++v) all[static_cast<std::size_t>(v)] = v;
    return all;
  }
  // Under the address sanitizer every conversion pays for poisoning the
  // address map's reservation, so a chosen set stands in for all 256.
  std::vector<int> chosen = {0x00, 0x01, 0x0f, 0x10, 0x15, 0x22, 0x23, 0x28,
                             0x29, 0x40, 0x70, 0x7f, 0x80, 0x90, 0xfd, 0xff};
  chosen.push_back((original + 1) & 0xFF);
  chosen.push_back((original + 255) & 0xFF);
  chosen.push_back(original ^ 0x80);
  return chosen;
}

TEST(Mutation, EverySingleByteChangeEndsWellAndKeepsWhatCameBefore) {
  const Scenario scene = ShortScene();
  const std::string& image = scene.bytes();
  const ConversionResult original = ConvertImage(image);
  ASSERT_EQ(original.status, kSuccess);
  const Unpatched u = DecodeOnly(image);
  const auto codeStart = static_cast<std::size_t>(u.entries.front().imageOffset);
  // The header word and the bytes around it, then every byte of the code.
  std::vector<std::size_t> positions;
  for (std::size_t at = 20; at < image.size(); at = at == 31 ? codeStart : at + 1)
    positions.push_back(at);
  for (const std::size_t at : positions) {
    const bool headerWord = at >= 24 && at < 28;
    // The instruction that the changed byte belongs to, and the output
    // committed before it began.
    std::size_t committedBefore = 0;
    for (const AddressEntry& e : u.entries) {
      if (static_cast<std::size_t>(e.imageOffset) <= at) committedBefore = e.outputOffset;
    }
    for (int v : ValuesToTry(static_cast<std::uint8_t>(image[at]))) {
      SCOPED_TRACE("byte " + std::to_string(at) + " set to " + std::to_string(v));
      std::string changed = image;
      changed[at] = static_cast<char>(v);
      const ConversionResult r = ConvertImage(changed);
      ExpectWellEnded(changed, r);
      if (at < codeStart && !headerWord) {
        // Header bytes other than the word are never read.
        EXPECT_EQ(r.script, original.script);
        EXPECT_EQ(r.status, kSuccess);
      } else if (!headerWord) {
        ASSERT_GE(r.script.size(), committedBefore);
        EXPECT_EQ(Masked(r.script.substr(0, committedBefore), u.jumps, committedBefore),
                  u.out.substr(0, committedBefore));
      }
      if (HasFailure()) return;
    }
  }
}

// Malformed scenarios, each with the output it must leave behind.
TEST(Faults, MalformedScenariosStopWithTheLinesCommittedSoFar) {
  struct Case {
    const char* name;
    std::string image;
    int status;
    std::string script;
  };
  std::vector<Case> cases;
  {
    Scenario s;
    s.Byte(0x01).Bytes({0x13, 0x01}).Bytes({0x7f, 1, 2, 3, 4, 5});  // 6 of 7 bytes
    cases.push_back({"value of length 7 cut at the end", s.bytes(), kRejected, "\\\n"});
  }
  {
    Scenario s;
    s.Bytes({0x13, 0x01}).Bytes({0x7f, 1, 2, 3, 4, 5, 6}).Byte(0x00);
    // 0x04030201 * 16 + 0xF modulo 2^32: the fifth and sixth bytes drop out.
    cases.push_back({"value of length 7 ending just before the end instruction", s.bytes(),
                     kSuccess, "fade 1076895775\nend\n"});
  }
  {
    Scenario s;
    Message(s, "a").Byte(0xfe).Raw("no terminator");
    cases.push_back({"string without its 0x00", s.bytes(), kRejected, "a\n"});
  }
  {
    Scenario s;
    Message(s, "a").Bytes({0xfe, 0x40});
    cases.push_back({"reference form cut after its 0x40", s.bytes(), kRejected, "a\n"});
  }
  {
    Scenario s;
    Message(s, "a").Bytes({0x15, '(', '(', 0x37}).Value(1).Value(2).Byte(')');
    cases.push_back({"condition that never closes", s.bytes(), kRejected, "a\n"});
  }
  {
    Scenario s;
    Message(s, "a").Bytes({0x15, '('});
    for (int k = 0; k < 100000; ++k) s.Bytes({0x37, 0x05, 0x05});
    cases.push_back(
        {"condition of comparisons whose operands occupy no byte", s.bytes(), kRejected, "a\n"});
  }
  {
    Scenario s;
    Message(s, "a").Bytes({0x58, 0x01}).Value(2).Bytes({0x22, 0x00, 0xfe}).Str("yes").Byte(0x00);
    s.Byte(0xfe).Str("no").Byte(0x00);
    cases.push_back({"choice menu without its closer", s.bytes(), kRejected, "a\n"});
  }
  {
    Scenario s;
    Message(s, "a").Bytes({0x5b, 0x01}).Value(0).Value(1).Value(2);
    cases.push_back({"list without its 0x00", s.bytes(), kRejected, "a\n"});
  }
  {
    Scenario s;
    Message(s, "a").Bytes({0x5b, 0x01}).Value(0);
    for (int k = 0; k < 1000000; ++k) s.Byte(0x05);
    cases.push_back({"list of values that occupy no byte", s.bytes(), kRejected, "a\n"});
  }
  {
    Scenario s;
    Message(s, "a").Bytes({0x15, '(', 0x38}).Value(1).Value(1998).Byte(')').Int32(0);
    for (int k = 0; k < 7; ++k) s.Byte(0x01);
    Message(s, "kept");
    BlockRuleCheck(s);
    Message(s, "kept too");
    for (int k = 0; k < 20; ++k) s.Byte(0x00);  // ends inside the 39 discarded instructions
    cases.push_back({"block-rule sequence cut off by the end of the image", s.bytes(), kRejected,
                     "a\nkept\nkept too\n"});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const ConversionResult r = ConvertImage(k.image);
    ExpectWellEnded(k.image, r);
    EXPECT_EQ(r.status, k.status) << r.stderrText;
    EXPECT_EQ(r.script, k.script);
  }
}

}  // namespace
}  // namespace quolvex::testing
