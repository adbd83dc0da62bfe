// The address map and the jump fix-up pass.
#include "core/output/address_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/stops.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

std::string AssertionText(const char* expression) {
  return std::string("Assertion failed: ") + expression + ", file quolvex, line ";
}

// Whether the assertion report ends with the line that says where it stopped.
bool EndsWithWhere(const std::string& report, const std::string& where) {
  const std::string line = "\nquolvex: scene.txt: assertion failed " + where + "\n";
  return report.size() >= line.size() &&
         report.compare(report.size() - line.size(), line.size(), line) == 0;
}

TEST(FixUp, SameTargetSameDigitsAndTargetAtCodeStart) {
  Scenario s;
  s.Byte(0xfe).Str("top");  // output offset 0
  s.Byte(0x1c).Int32(0);    // jump3 to the code start
  s.Byte(0x1c).Int32(0);
  EXPECT_EQ(Convert(s.Byte(0x00)).script, "top\njump3 00000000\njump3 00000000\nend\n");
}

TEST(FixUp, TargetWhoseTextWasDroppedResolvesToTheNextText) {
  Scenario s;
  s.Byte(0x1c).Int32(5);               // jump3 to the skipped instruction below
  s.Bytes({0x31, 0x02});               // writes nothing
  s.Bytes({0x3b}).Value(10).Value(1);  // "var = v 10 ..." is discarded by a filter
  s.Byte(0xfe).Str("after");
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
    s.Byte(0xfe).Str("a");  // 3 bytes
    s.Byte(0x1c).Int32(k.target);
    s.Byte(0x00);
    const ConversionResult r = Convert(s);
    EXPECT_EQ(r.status, kAssertionFailed) << k.name;
    EXPECT_EQ(r.stderrText.rfind(AssertionText("j < adrCnt"), 0), 0u) << r.stderrText;
    EXPECT_TRUE(EndsWithWhere(r.stderrText,
                              std::string("in the fix-up pass, jump to offset ") + k.absolute))
        << r.stderrText;
    EXPECT_EQ(r.script, "a\njump3 xxxxxxxx\nend\n") << k.name;
    EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\n") << k.name;
  }
}

TEST(FixUp, PlaceholdersBeforeAFailedLookupKeepTheirDigits) {
  Scenario s;
  s.Byte(0x1c).Int32(0);
  s.Byte(0x1c).Int32(3);  // not an instruction start
  s.Byte(0x1c).Int32(0);
  s.Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kAssertionFailed);
  EXPECT_EQ(r.script, "jump3 00000000\njump3 xxxxxxxx\njump3 xxxxxxxx\nend\n");
}

TEST(FixUp, ErrorStopLeavesEveryPlaceholderUnpatched) {
  Scenario s;
  s.Byte(0x1c).Int32(0);
  s.Byte(0x05);  // no instruction has this opcode
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, "jump3 xxxxxxxx\n");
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
  for (int k = 0; k <= kMaxJumps; ++k) full.Byte(0x1c).Int32(0);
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

TEST(FixUp, CommittedJumpsAreCountedAgainstTheCapacity) {
  Scenario full;
  for (int k = 0; k < kMaxJumps; ++k) full.Byte(0x1c).Int32(0);
  Scenario fits = full;
  EXPECT_EQ(Convert(fits.Byte(0x00)).status, kSuccess);
  full.Byte(0x1c).Int32(0).Byte(0x00);
  const ConversionResult r = Convert(full);
  EXPECT_EQ(r.status, kAssertionFailed);
  EXPECT_EQ(r.stderrText.rfind(AssertionText("jumpCnt < MAX_JUMP_BUF_NUM"), 0), 0u) << r.stderrText;
  // The 10,001st jump, at 0x63 + 5 * 10,000.
  EXPECT_TRUE(EndsWithWhere(r.stderrText, "at offset 0x0000c3b3")) << r.stderrText;
  EXPECT_EQ(r.script.size(), 15u * kMaxJumps);
}

TEST(FixUp, DiscardedJumpLinesFreeTheirEntry) {
  // A conditional jump on "== b 1994 n 1" is discarded alone; ten thousand of
  // them leave room for the committed ones.
  Scenario s;
  for (int k = 0; k < kMaxJumps + 5; ++k) {
    s.Bytes({0x15, '(', 0x37}).Value(1994).Value(1).Byte(')').Int32(0);
  }
  s.Byte(0x1c).Int32(0).Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.script, "jump3 00000000\nend\n");
}

TEST(FixUp, OffsetsBeyondEightDigitsAreAnAssertion) {
  // Enough message text to push the end instruction past output offset
  // 99,999,999, and a jump to it.
  const std::string text(9999, 'a');
  Scenario s;
  s.Byte(0x1c);
  const std::size_t operandAt = s.size();
  s.Int32(0);
  for (int k = 0; k < 10000; ++k) s.Byte(0xfe).Str(text);
  const std::int32_t end = s.Here();
  s.Byte(0x00);
  std::string bytes = s.bytes();
  for (int k = 0; k < 4; ++k) bytes[operandAt + k] = static_cast<char>(end >> (8 * k));
  const ConversionResult r = RunConversion(bytes, "scene.txt");
  EXPECT_EQ(r.status, kAssertionFailed);
  EXPECT_EQ(r.script.substr(0, 15), "jump3 xxxxxxxx\n");
  EXPECT_EQ(r.script.size(), 15u + 10000u * 10000u + 4u);
}

// Past 4 GiB of output a placeholder is still patched where it stands, and
// a target there saturates into the assertion rather than wrapping round
// to a small offset.
TEST(FixUp, OutputOffsetsPastFourGiBAreNeverCutShort) {
  constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
  AddressMap map(100);
  map.RecordInstruction(0, 0);
  map.RecordInstruction(5, 40);
  map.RecordInstruction(10, kFourGiB + 7);
  map.AddJump(5);
  map.CompleteLatestJump(kFourGiB + 3);
  TextBuffer unwritten;  // the output from offset 2^32 on
  unwritten.assign("abcxxxxxxxx\n");
  map.PatchJumps(unwritten, kFourGiB, nullptr);
  EXPECT_EQ(unwritten.view(), "abc00000040\n");
  map.AddJump(10);
  map.CompleteLatestJump(kFourGiB + 3);
  try {
    map.PatchJumps(unwritten, kFourGiB, nullptr);
    ADD_FAILURE() << "patched " << unwritten.view();
  } catch (const AssertionStop& stop) {
    EXPECT_STREQ(stop.expression, "dstAdr <= 99999999");
  }
}

TEST(AddressMap, EveryInstructionStartIsFoundWhateverItsSize) {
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
      s.Byte(0xfe).Str(std::string(length, 'a'));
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

TEST(AddressMap, TenMillionInstructionsFitAndOneMoreIsAnAssertion) {
  // Opcode 0x65 is one byte and writes nothing.
  Scenario s;
  s.Raw(std::string(kMaxInstructions - 1, '\x65'));
  Scenario fits = s;
  EXPECT_EQ(Convert(fits.Byte(0x00)).status, kSuccess);
  s.Raw("\x65").Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kAssertionFailed);
  EXPECT_EQ(r.stderrText.rfind(AssertionText("adrCnt < MAX_ADR_BUF_NUM"), 0), 0u) << r.stderrText;
  // The end instruction, at 0x63 + 10,000,000: the map has no room for it.
  EXPECT_TRUE(EndsWithWhere(r.stderrText, "at offset 0x009896e3")) << r.stderrText;
}

// The plain form of the map, a sorted list of entries searched by binary
// search, is the reference: random runs of offsets whose steps range from
// nothing to far beyond 16 bits, 8 bits on either side included, and
// output offsets beyond 32 bits, which saturate.
TEST(AddressMap, AgreesWithASortedListOfEntries) {
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    const auto step = [&](std::uint32_t small) -> std::uint64_t {
      switch (random() % 16) {
        case 0:
          return 65535 + random() % 3;
        case 1:
          return 65536 + random() % 300000;
        case 2:
          return 254 + random() % 4;
        default:
          return random() % small;
      }
    };
    std::vector<AddressEntry> plain;
    AddressMap map(1 << 30);
    std::int64_t imageOffset = random() % 1000;
    std::uint64_t outputOffset = round % 4 == 0 ? 0xFFFF0000u : 0;
    const int count = 1 + static_cast<int>(random() % 3000);
    for (int k = 0; k < count; ++k) {
      map.RecordInstruction(static_cast<std::int32_t>(imageOffset), outputOffset);
      const auto saturated =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(outputOffset, 0xFFFFFFFFu));
      plain.push_back({static_cast<std::int32_t>(imageOffset), saturated});
      imageOffset += 1 + static_cast<std::int64_t>(step(40));
      outputOffset += step(80);
    }
    ASSERT_EQ(map.instructionCount(), count);
    const std::vector<AddressEntry> entries = map.entries();
    ASSERT_EQ(entries.size(), plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k) {
      ASSERT_EQ(entries[k].imageOffset, plain[k].imageOffset) << k;
      ASSERT_EQ(entries[k].outputOffset, plain[k].outputOffset) << k;
    }
    // Jumps to starts with output offsets of eight digits, then one to an
    // offset that is no start (one past a start, or before the first).
    TextBuffer out;
    std::vector<std::uint32_t> expected;
    for (int k = 0; k < 200; ++k) {
      const AddressEntry& target = plain[random() % plain.size()];
      if (target.outputOffset > kMaxPatchedOffset) continue;
      map.AddJump(target.imageOffset);
      map.CompleteLatestJump(out.size());
      out.append(kJumpPlaceholder);
      expected.push_back(target.outputOffset);
    }
    const std::int32_t miss = random() % 2 == 0 ? plain.front().imageOffset - 1
                                                : plain[random() % plain.size()].imageOffset + 1;
    const bool isStart = std::binary_search(
        plain.begin(), plain.end(), AddressEntry{miss, 0},
        [](const AddressEntry& a, const AddressEntry& b) { return a.imageOffset < b.imageOffset; });
    map.AddJump(miss);
    map.CompleteLatestJump(out.size());
    out.append(kJumpPlaceholder);
    bool stopped = false;
    try {
      map.PatchJumps(out, 0, nullptr);
    } catch (const AssertionStop& stop) {
      stopped = true;
      EXPECT_STREQ(stop.expression, "j < adrCnt");
    }
    EXPECT_EQ(stopped, !isStart);
    for (std::size_t k = 0; k < expected.size(); ++k) {
      char digits[10];
      std::snprintf(digits, sizeof digits, "%08u\n", static_cast<unsigned>(expected[k]));
      ASSERT_EQ(out.view().substr(9 * k, 9), digits) << "round " << round << " jump " << k;
    }
  }
}

}  // namespace
}  // namespace quolvex::testing
