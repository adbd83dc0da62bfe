// The decode loop: the header rule, the opcode table and the error stop.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

TEST(OpcodeTable, OpcodesWithoutHandlerStopAtOnce) {
  const std::set<int> handled = {0x00, 0x01, 0x02, 0x03, 0x04, 0x0b, 0x0c, 0x0e, 0x13, 0x15, 0x16,
                                 0x17, 0x19, 0x1b, 0x1c, 0x20, 0x31, 0x37, 0x39, 0x3b, 0x3c, 0x3d,
                                 0x3e, 0x3f, 0x40, 0x41, 0x42, 0x43, 0x49, 0x4a, 0x4b, 0x4c, 0x4d,
                                 0x4e, 0x4f, 0x50, 0x51, 0x56, 0x57, 0x58, 0x59, 0x5b, 0x5c, 0x60,
                                 0x63, 0x64, 0x65, 0x67, 0x68, 0x69, 0x6a, 0x6d, 0x73, 0xfe, 0xff};
  EXPECT_EQ(handled.size(), 55u);
  for (int op = 0; op < 256; ++op) {
    if (handled.count(op) != 0) continue;
    // The opcode is the last byte: a handler that read on would run off the
    // image, which would name another reason.
    Scenario s;
    s.Byte(0x01).Byte(static_cast<std::uint8_t>(op));
    const ConversionResult r = Convert(s);
    ASSERT_EQ(r.status, kRejected) << std::hex << op;
    EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n");
    EXPECT_EQ(r.script, "\\\n");
    char expected[96];
    std::snprintf(
        expected, sizeof expected,
        "quolvex: scene.txt: error at offset 0x00000064: no instruction has opcode 0x%02x\n", op);
    EXPECT_EQ(r.stderrText, expected);
  }
}

TEST(OpcodeTable, AssignmentOpcodesWithoutFormatStopAfterTheirOperands) {
  for (std::uint8_t op : {0x56, 0x57}) {
    Scenario s;
    s.Byte(op).Var(1).Value(2).Byte(0x00);
    const ConversionResult r = Convert(s);
    EXPECT_EQ(r.status, kRejected);
    EXPECT_EQ(r.script, "");
  }
  for (std::uint8_t op : {0x69, 0x6a}) {
    EXPECT_EQ(Convert(Scenario().Byte(op)).status, kRejected);
  }
}

TEST(Header, CodeStartComesFromTheHeaderWord) {
  Scenario s(10);
  EXPECT_EQ(s.size(), 139u);
  s.Byte(0x01).Byte(0x00);
  EXPECT_EQ(Convert(s).script, "\\\nend\n");
}

TEST(Header, MalformedHeadersAreErrors) {
  struct Case {
    const char* name;
    std::string image;
  } cases[] = {
      {"empty", ""},
      {"27 bytes", std::string(27, '\0')},
      {"word only, code start past the end", std::string(28, '\0')},
      {"code start at the end", std::string(99, '\0')},
      // 4 * 0x3FFFFFFF + 99 wraps to 95: inside a 100-byte image it is fine,
      // so this case sits in a 50-byte one.
      {"wrapping past the end", std::string(24, '\0') + "\xff\xff\xff\x3f" + std::string(22, '\0')},
      // 4 * 0x20000000 + 99 is negative as a signed offset.
      {"negative",
       std::string(24, '\0') + std::string("\x00\x00\x00\x20", 4) + std::string(100, '\0')},
  };
  for (const Case& k : cases) {
    const ConversionResult r = RunConversion(k.image, "scene.txt");
    EXPECT_EQ(r.status, kRejected) << k.name;
    EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n") << k.name;
    EXPECT_EQ(r.script, "") << k.name;
  }
  // The wrapped code start 95 inside a longer image is a valid start.
  std::string wrapped = std::string(24, '\0') + "\xff\xff\xff\x3f" + std::string(69, '\0');
  wrapped[95] = 0x01;
  EXPECT_EQ(RunConversion(wrapped, "scene.txt").script, "\\\nend\n");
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
