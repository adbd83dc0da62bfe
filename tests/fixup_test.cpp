// The jump fix-up pass seen through whole conversions: the digits written
// for each target, the targets that are no instruction start, and the
// limits of the address map, the jump list and eight digits.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/convert_checks.h"
#include "tests/support/text_checks.h"

namespace quolvex::testing {
namespace {

// The converter's limits: instructions in the address map, jump and call
// lines in the fix-up list.
constexpr int kMostInstructions = 10000000;
constexpr int kMostJumps = 10000;

constexpr std::string_view kBanner = "quolvex ... scene.txt\n";

// The first line of a check's report, with the line number that its report
// has always given, wherever the check stands in the source now.
std::string AssertionText(const std::string& expression) {
  const std::map<std::string, int> kLines = {{"adrCnt < MAX_ADR_BUF_NUM", 26},
                                             {"jumpCnt < MAX_JUMP_BUF_NUM", 70},
                                             {"j < adrCnt", 219},
                                             {"dstAdr <= 99999999", 220}};
  return "Assertion failed: " + expression + ", file quolvex, line " +
         std::to_string(kLines.at(expression)) + "\n";
}

// Whether the assertion report ends with the line that says where it stopped.
bool EndsWithWhere(const std::string& report, const std::string& where) {
  return EndsWith(report, "\nquolvex: scene.txt: assertion failed " + where + "\n");
}

Scenario& Message(Scenario& s, std::string_view text) { return s.Byte(0xfe).Str(text); }

TEST(FixUp, SameTargetSameDigitsAndTargetAtCodeStart) {
  Scenario s;
  Message(s, "top");      // output offset 0
  s.Byte(0x1c).Int32(0);  // jump3 to the code start
  s.Byte(0x1c).Int32(0);
  EXPECT_EQ(Convert(s.Byte(0x00)).script, "top\njump3 00000000\njump3 00000000\nend\n");
}

TEST(FixUp, TargetWhoseTextWasDroppedResolvesToTheNextText) {
  Scenario s;
  s.Byte(0x1c).Int32(5);               // jump3 to the skipped instruction below
  s.Bytes({0x31, 0x02});               // writes nothing
  s.Bytes({0x3b}).Value(10).Value(1);  // "var = v 10 ..." is discarded by a filter
  Message(s, "after");
  s.Byte(0x00);
  // The skipped instruction starts at 5 and maps to output offset 15.
  EXPECT_EQ(Convert(s).script, "jump3 00000015\nafter\nend\n");
}

TEST(FixUp, TargetThatIsNoInstructionStartIsAnAssertion) {
  struct Case {
    const char* name;
    std::int32_t target;
    const char* absolute;  // the code start 0x63 plus the target
  } cases[] = {
      {"inside an instruction", 2, "0x00000065"},
      {"before the code start", -1, "0x00000062"},
      {"beyond the end instruction", 6, "0x00000069"},
      {"wrapping past 2^31", 0x7FFFFFFF, "0x80000062"},
  };
  for (const Case& k : cases) {
    Scenario s;
    Message(s, "a");  // 3 bytes
    s.Byte(0x1c).Int32(k.target);
    s.Byte(0x00);
    const ConversionResult r = Convert(s);
    EXPECT_EQ(r.status, kAssertionFailed) << k.name;
    EXPECT_TRUE(StartsWith(r.stderrText, AssertionText("j < adrCnt"))) << r.stderrText;
    EXPECT_TRUE(EndsWithWhere(r.stderrText,
                              std::string("in the fix-up pass, jump to offset ") + k.absolute))
        << r.stderrText;
    EXPECT_EQ(r.script, "a\njump3 xxxxxxxx\nend\n") << k.name;
    EXPECT_EQ(r.stdoutText, kBanner) << k.name;
  }
}

TEST(FixUp, PlaceholdersBeforeAFailedLookupKeepTheirDigits) {
  Scenario s;
  s.Byte(0x1c).Int32(15);  // the message below
  s.Byte(0x1c).Int32(17);  // inside the message
  s.Byte(0x1c).Int32(0);
  Message(s, "abc").Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kAssertionFailed);
  EXPECT_TRUE(StartsWith(r.stderrText, AssertionText("j < adrCnt"))) << r.stderrText;
  EXPECT_EQ(r.script, "jump3 00000045\njump3 xxxxxxxx\njump3 xxxxxxxx\nabc\nend\n");
}

// Streamed in small chunks, a jump whose target is decoded already is
// patched before its line is handed on, and one that is not is patched in
// the sink by the fix-up pass. A stop leaves the script as if neither had
// happened: what the pass would not have patched is "xxxxxxxx" again.
TEST(FixUp, PatchingBeforeHandingOnLeavesTheSameScript) {
  Scenario back;  // a jump back, one forward and one back again
  back.Byte(0xfe).Str("top").Byte(0x1c).Int32(0).Byte(0x1c).Int32(20).Byte(0x1c).Int32(0);
  back.Byte(0xfe).Str("x").Byte(0x00);
  Scenario failed;  // the second jump's target is inside the first jump
  failed.Byte(0x1c).Int32(0).Byte(0x1c).Int32(3).Byte(0x1c).Int32(0).Byte(0x1c).Int32(5);
  failed.Byte(0x00);
  Scenario damaged;  // an error stop after two jumps back
  damaged.Byte(0x1c).Int32(0).Byte(0x1c).Int32(0).Byte(0x05);
  Scenario full;  // the assertion stop of a full jump list
  for (int k = 0; k <= kMostJumps; ++k) full.Byte(0x1c).Int32(0);
  const struct {
    const Scenario& scenario;
    std::string script;  // as the conversion in memory gives it
    int status;
  } cases[] = {
      {back, "top\njump3 00000000\njump3 00000049\njump3 00000000\nx\nend\n", kSuccess},
      {failed, "jump3 00000000\njump3 xxxxxxxx\njump3 xxxxxxxx\njump3 xxxxxxxx\nend\n",
       kAssertionFailed},
      {damaged, "jump3 xxxxxxxx\njump3 xxxxxxxx\n", kRejected},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Convert(k.scenario).script, k.script);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{20}}) {
      StringSink sink;
      const ConversionResult end = RunConversion(k.scenario.bytes(), "scene.txt", sink, chunk);
      EXPECT_EQ(end.status, k.status) << k.script;
      EXPECT_EQ(sink.script(), k.script) << "chunk " << chunk;
    }
  }
  StringSink sink;
  EXPECT_EQ(RunConversion(full.bytes(), "scene.txt", sink, 1).status, kAssertionFailed);
  EXPECT_EQ(sink.script().find("0000"), std::string::npos) << "a placeholder stayed patched";
}

TEST(FixUp, EveryInstructionStartIsFoundWhateverItsSize) {
  // Short and very long instructions, so that the offsets between entries
  // range from one byte to far beyond 16 bits, and a jump to each start.
  Scenario s;
  std::vector<std::int32_t> starts;
  std::vector<std::size_t> lines;
  std::size_t output = 0;
  for (int k = 0; k < 300; ++k) {
    const std::size_t length = k % 97 == 5 ? 70000 + 1000 * k : k % 7;
    starts.push_back(s.Here());
    lines.push_back(output);
    if (k % 3 == 0) {
      s.Bytes({0x31, 0x02});  // writes nothing: maps to the next line
    } else {
      Message(s, std::string(length, 'a'));
      output += length + 1;
    }
  }
  std::string expected;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::size_t line = k % 3 == 0 ? (k + 1 < lines.size() ? lines[k + 1] : output) : lines[k];
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08zu", line);
    expected += std::string("jump3 ") + digits + "\n";
  }
  const std::string before = Convert(Scenario(s).Byte(0x00)).script;
  for (std::int32_t start : starts) s.Byte(0x1c).Int32(start);
  const ConversionResult r = Convert(Scenario(s).Byte(0x00));
  ASSERT_EQ(r.status, kSuccess) << r.stderrText;
  EXPECT_EQ(r.script, before.substr(0, output) + expected + "end\n");
  // One past each start is never an instruction start.
  for (std::int32_t start : {starts[6], starts[101], starts[299]}) {
    Scenario miss = s;
    EXPECT_EQ(Convert(miss.Byte(0x1c).Int32(start + 1).Byte(0x00)).status, kAssertionFailed);
  }
}

TEST(Limits, TenMillionInstructionsFitAndOneMoreIsAnAssertion) {
  // Opcode 0x65 is one byte and writes nothing.
  Scenario s;
  s.Raw(std::string(kMostInstructions - 1, '\x65'));
  Scenario fits = s;
  const ConversionResult fitting = Convert(fits.Byte(0x00));
  EXPECT_EQ(fitting.status, kSuccess);
  EXPECT_EQ(fitting.script, "end\n");
  s.Raw("\x65").Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kAssertionFailed);
  EXPECT_TRUE(StartsWith(r.stderrText, AssertionText("adrCnt < MAX_ADR_BUF_NUM"))) << r.stderrText;
  // The end instruction, at 0x63 + 10,000,000: the map has no room for it.
  EXPECT_TRUE(EndsWithWhere(r.stderrText, "at offset 0x009896e3")) << r.stderrText;
  EXPECT_EQ(r.script, "");
  EXPECT_EQ(r.stdoutText, kBanner);
}

TEST(Limits, OnlyCommittedJumpsCountAgainstTheFixUpList) {
  const std::string jump("\x1c\0\0\0\0", 5);
  std::string jumps;
  for (int k = 0; k < kMostJumps / 2; ++k) jumps += jump;
  // A conditional jump on "== b 1994 n 1" is discarded by a filter: more of
  // them than the list holds leave its room to the committed ones.
  Scenario dropped;
  dropped.Bytes({0x15, '(', 0x37}).Value(1994).Value(1).Byte(')').Int32(0);
  std::string droppedJumps;
  for (int k = 0; k < kMostJumps + 5; ++k) droppedJumps += dropped.code();
  const std::string base = Scenario().bytes();
  std::string lines;
  for (int k = 0; k < kMostJumps; ++k) lines += "jump3 00000000\n";

  const ConversionResult fits = ConvertBothWays(base + jumps + droppedJumps + jumps + '\x00');
  EXPECT_EQ(fits.status, kSuccess) << fits.stderrText;
  EXPECT_EQ(fits.script, lines + "end\n");

  const ConversionResult over = ConvertBothWays(base + jumps + jumps + jump + '\x00');
  EXPECT_EQ(over.status, kAssertionFailed);
  EXPECT_TRUE(StartsWith(over.stderrText, AssertionText("jumpCnt < MAX_JUMP_BUF_NUM")))
      << over.stderrText;
  // The 10,001st jump, at 0x63 + 5 * 10,000.
  EXPECT_TRUE(EndsWithWhere(over.stderrText, "at offset 0x0000c3b3")) << over.stderrText;
  std::string unpatched;
  for (int k = 0; k < kMostJumps; ++k) unpatched += "jump3 xxxxxxxx\n";
  EXPECT_EQ(over.script, unpatched);
}

TEST(Limits, OutputOffsetsPastEightDigitsAreAnAssertionNotANinthDigit) {
  // Two jumps to the instructions whose output starts at 99,999,999 and
  // 100,000,000: the first takes eight digits, the second cannot.
  constexpr std::size_t kLast8Digit = 99999999;
  constexpr std::size_t kJumpLines = std::size_t{2} * 15;  // "jump3 xxxxxxxx\n" twice
  constexpr std::size_t kBlock = std::size_t{1} << 20;     // one message's output
  Scenario s;
  const std::size_t messagesOutput = kLast8Digit - kJumpLines;
  // Targets relative to the code start: 2 jumps of 5 bytes, then messages
  // of text + 0x00 behind their opcode.
  const std::size_t fullMessages = messagesOutput / kBlock;
  const std::size_t rest = messagesOutput % kBlock;
  const std::size_t messageBytes = fullMessages * (kBlock + 1) + (rest + 1);
  const auto fitting = static_cast<std::int32_t>(10 + messageBytes);
  s.Byte(0x1c).Int32(fitting).Byte(0x1c).Int32(fitting + 2);
  const std::string text(kBlock - 1, 'a');
  for (std::size_t k = 0; k < fullMessages; ++k) Message(s, text);
  Message(s, std::string_view(text).substr(0, rest - 1));
  ASSERT_EQ(s.Here(), fitting);
  s.Bytes({0xfe, 0x00});  // output "\n" at 99,999,999
  s.Byte(0x00);           // output "end\n" at 100,000,000
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kAssertionFailed);
  EXPECT_TRUE(StartsWith(r.stderrText, AssertionText("dstAdr <= 99999999"))) << r.stderrText;
  EXPECT_EQ(r.stdoutText, kBanner);
  ASSERT_EQ(r.script.size(), kLast8Digit + 5);
  EXPECT_EQ(r.script.substr(0, 30), "jump3 99999999\njump3 xxxxxxxx\n");
  EXPECT_EQ(r.script.substr(kLast8Digit - 2), "a\n\nend\n");
}

}  // namespace
}  // namespace quolvex::testing
