// The decode loop: the header rule, the opcode table and the error stop.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "tests/support/convert_checks.h"

namespace quolvex::testing {
namespace {

// The opcodes that no instruction has, as ranges; every other opcode byte
// names a handler. 0x69 and 0x6a, inside the image copy family, are cases
// that the family does not have, and they stop in the same way.
constexpr std::pair<int, int> kOpcodesWithoutInstruction[] = {
    {0x05, 0x0a}, {0x0d, 0x0d}, {0x0f, 0x12}, {0x14, 0x14}, {0x18, 0x18}, {0x1a, 0x1a},
    {0x1d, 0x1f}, {0x21, 0x30}, {0x32, 0x36}, {0x38, 0x38}, {0x3a, 0x3a}, {0x44, 0x48},
    {0x52, 0x55}, {0x5a, 0x5a}, {0x5d, 0x5f}, {0x61, 0x62}, {0x66, 0x66}, {0x69, 0x6a},
    {0x6b, 0x6c}, {0x6e, 0x72}, {0x74, 0xfd},
};

bool HasNoInstruction(int op) {
  for (const auto& range : kOpcodesWithoutInstruction) {
    if (op >= range.first && op <= range.second) return true;
  }
  return false;
}

// Every opcode byte, as the last byte of the scenario: an opcode without an
// instruction stops at once with its own reason, and any other reaches a
// handler, which reads on or decodes it whole. A row of the opcode table
// that is lost or added, or a range cut short or overlong, changes one of
// these runs; what each handler decodes is the instruction families' tests.
TEST(OpcodeTable, OnlyTheOpcodesWithoutInstructionStopAtOnce) {
  for (int op = 0; op < 256; ++op) {
    Scenario s;
    s.Byte(0x01).Byte(static_cast<std::uint8_t>(op));
    const ConversionResult r = Convert(s);
    char reason[48];
    std::snprintf(reason, sizeof reason, "no instruction has opcode 0x%02x", op);
    if (HasNoInstruction(op)) {
      EXPECT_EQ(r.status, kRejected) << reason;
      EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n") << reason;
      EXPECT_EQ(r.script, "\\\n") << reason;
      EXPECT_EQ(r.stderrText,
                std::string("quolvex: scene.txt: error at offset 0x00000064: ") + reason + "\n");
    } else {
      EXPECT_EQ(r.stderrText.find("no instruction has opcode"), std::string::npos)
          << "opcode " << std::hex << op << ": " << r.stderrText;
    }
  }
}

TEST(Header, CodeStartComesFromTheHeaderWord) {
  Scenario s(10);
  EXPECT_EQ(s.size(), 139u);
  s.Byte(0x01).Byte(0x00);
  EXPECT_EQ(Convert(s).script, "\\\nend\n");
}

// The code start is 4 * word + 99 in 32 bits, as a signed offset: one that
// lies outside the image stops the run before anything is decoded.
TEST(Header, CodeStartsInsideAndOutsideTheImage) {
  const auto header = [](std::uint32_t word) {
    std::string h(24, '\0');
    for (int k = 0; k < 4; ++k) h.push_back(static_cast<char>((word >> (8 * k)) & 0xFF));
    return h;
  };
  // `image` with the bytes 0x01 and 0x00 (a break and the end) at `at`.
  const auto code = [](std::string image, std::size_t at) {
    image[at] = 0x01;
    image[at + 1] = 0x00;
    return image;
  };
  struct Case {
    const char* name;
    std::string image;
    bool converts;  // to "\\\nend\n"; otherwise an error stop with no output
  } cases[] = {
      {"empty", "", false},
      {"27 bytes", std::string(27, '\0'), false},
      {"word only, code start past the end", std::string(28, '\0'), false},
      {"code start at the end", std::string(99, '\0'), false},
      // 4 * 0x3FFFFFFF + 99 wraps to 95: past the end of a 50-byte image.
      {"wrapping past the end", header(0x3FFFFFFF) + std::string(22, '\0'), false},
      {"wrapping to 95", code(header(0x3FFFFFFF) + std::string(69, '\0'), 95), true},
      // 4 * word drops the word's top two bits: 0xFFFFFFFF starts at 95 too.
      {"wrapping to 95 from 0xFFFFFFFF", code(header(0xFFFFFFFF) + std::string(72, '\0'), 95),
       true},
      // 4 * 0x3FFFFFE8 + 99 wraps to 3: the code starts inside the header.
      {"wrapping to 3", code(header(0x3FFFFFE8), 3), true},
      // 4 * 0x3FFFFFE7 + 99 wraps to -1.
      {"wrapping to -1", header(0x3FFFFFE7) + std::string(100, '\0'), false},
      // 4 * 0x20000000 + 99 and 4 * 0x1FFFFFFF + 99 are negative as signed offsets.
      {"negative", header(0x20000000) + std::string(100, '\0'), false},
      {"code start 0x8000005F", header(0x1FFFFFFF) + std::string(100, '\0'), false},
  };
  for (const Case& k : cases) {
    const ConversionResult r = ConvertImage(k.image);
    EXPECT_EQ(r.status, k.converts ? kSuccess : kRejected) << k.name << ": " << r.stderrText;
    EXPECT_EQ(r.stdoutText,
              k.converts ? "quolvex ... scene.txt\n" : "quolvex ... scene.txt\nError\n")
        << k.name;
    EXPECT_EQ(r.script, k.converts ? "\\\nend\n" : "") << k.name;
  }
}

TEST(Decode, EndInstructionAlone) {
  const ConversionResult r = Convert(Scenario().Byte(0x00));
  EXPECT_EQ(r.script, "end\n");
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\n");
  EXPECT_EQ(r.stderrText, "");
}

TEST(Decode, RunningOffTheEndIsAnErrorThatKeepsCommittedLines) {
  Scenario s;
  s.Byte(0x01).Byte(0xfe).Str("a");
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, "\\\na\n");
  EXPECT_NE(r.stderrText.find("error at offset 0x00000067"), std::string::npos) << r.stderrText;
}

TEST(Decode, BytesAfterTheEndAreNeverRead) {
  Scenario s;
  s.Byte(0x00).Byte(0x05).Byte(0x0e);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.script, "end\n");
}

TEST(Decode, ConversionsShareNoState) {
  Scenario a;
  a.Byte(0x1c).Int32(0).Byte(0x00);
  const ConversionResult first = Convert(a);
  Scenario b;
  b.Byte(0x01).Byte(0x00);
  EXPECT_EQ(Convert(b).script, "\\\nend\n");
  EXPECT_EQ(Convert(a).script, first.script);
}

}  // namespace
}  // namespace quolvex::testing
