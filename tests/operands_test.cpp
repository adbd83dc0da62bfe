// The integer operand encodings, seen through the lines that print them and
// through what the next instruction decodes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/instruction_checks.h"

namespace quolvex::testing {
namespace {

struct ValueCase {
  const char* name;
  std::initializer_list<std::uint8_t> operand;
  const char* line;  // what "wait2 %d %d" makes of the operand and a plain 5
};

// The second operand of wait2 is 0x15 (5): it reads as 5 only if the first
// moved the cursor by exactly its length field.
TEST(ValueOperand, WorkedExamplesAndLengths) {
  const ValueCase cases[] = {
      {"one byte", {0x15}, "wait2 5 5\n"},
      {"length 1 with zero nibble", {0x10}, "wait2 0 5\n"},
      {"two bytes", {0x2A, 0x31}, "wait2 794 5\n"},
      {"three bytes", {0x33, 0x10, 0x27}, "wait2 160003 5\n"},
      {"zero padding", {0x30, 0x00, 0x00}, "wait2 0 5\n"},
      {"four bytes, largest", {0x4F, 0xFF, 0xFF, 0xFF}, "wait2 268435455 5\n"},
      {"five bytes wrap to -1", {0x5F, 0xFF, 0xFF, 0xFF, 0x0F}, "wait2 -1 5\n"},
      {"high bits of the fourth byte fall off", {0x5F, 0xFF, 0xFF, 0xFF, 0xFF}, "wait2 -1 5\n"},
      {"most negative", {0x50, 0x00, 0x00, 0x00, 0x08}, "wait2 -2147483648 5\n"},
      {"only the top bit falls off", {0x50, 0x00, 0x00, 0x00, 0x80}, "wait2 0 5\n"},
      {"six bytes, the fifth following drops out",
       {0x61, 0x01, 0x02, 0x03, 0x04, 0x05},
       "wait2 1076895761 5\n"},
      {"seven bytes", {0x71, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF}, "wait2 1076895761 5\n"},
      {"variable reference", {0xA4, 0x12}, " vg[292] wait2 0 5\n"},
      {"variable reference of length 1", {0x90}, " vg[0] wait2 0 5\n"},
      {"negative variable number", {0xDF, 0xFF, 0xFF, 0xFF, 0x0F}, " vg[-1] wait2 0 5\n"},
      {"variable reference of length 7",
       {0xF3, 0x01, 0x00, 0x00, 0x00, 0xAA, 0xBB},
       " vg[19] wait2 0 5\n"},
  };
  for (const ValueCase& k : cases) {
    Scenario s;
    s.Bytes({0x19, 0x02}).Bytes(k.operand).Byte(0x15);
    EXPECT_EQ(ScriptThenEnd(s), std::string(k.line) + "end\n") << k.name;
    // Followed by bytes that are never decoded, each operand is read from a
    // word of eight bytes at once: the bytes past its length must not count.
    s.Byte(0x00).Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    const ConversionResult padded = Convert(s);
    EXPECT_EQ(padded.status, kSuccess) << k.name;
    EXPECT_EQ(padded.script, std::string(k.line) + "end\n") << k.name << ", padded";
  }
}

TEST(ValueOperand, LengthZeroLeavesTheCursorOnItsByte) {
  // 0x00: both operands read the same byte, which is then the end instruction.
  EXPECT_EQ(ScriptThenEnd(Scenario().Bytes({0x19, 0x02, 0x00})), "wait2 0 0\nend\n");
  // 0x01 and 0x07: the low nibble, read twice; 0x01 is then decoded as an
  // instruction of its own.
  EXPECT_EQ(ScriptThenEnd(Scenario().Bytes({0x19, 0x02, 0x01})), "wait2 1 1\n\\\nend\n");
  Scenario seven;
  seven.Bytes({0x19, 0x02, 0x07}).Byte(0x00);
  const ConversionResult r = Convert(seven);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, "wait2 7 7\n");  // 0x07 is not an opcode
}

TEST(ValueOperand, FlaggedLengthZeroAppendsAMarkerAndStays) {
  // 0x80: marker with 0, the cursor stays, and 0x80 is next read as an opcode.
  Scenario s;
  s.Bytes({0x19, 0x01, 0x80});
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, " vg[0] wait 0\n");
  EXPECT_EQ(r.stderrText,
            "quolvex: scene.txt: error at offset 0x00000065: no instruction has opcode 0x80\n");
}

TEST(ValueOperand, MarkersStandInImageOrder) {
  Scenario s;
  s.Bytes({0x19, 0x02}).Var(3).Var(4);
  EXPECT_EQ(ScriptThenEnd(s), " vg[3]  vg[4] wait2 0 0\nend\n");
  Scenario first;
  first.Bytes({0x19, 0x05}).Var(3).Value(9);
  EXPECT_EQ(ScriptThenEnd(first), " vg[3] wait4 0 9\nend\n");
}

TEST(ValueOperand, BuilderEncodingsRoundTrip) {
  for (std::int32_t n : {0, 15, 16, 4095, 4096, 1048575, 1048576, 268435455, 268435456, 2147483647,
                         -1, -2147483647 - 1}) {
    Scenario s;
    s.Bytes({0x19, 0x01}).Value(n);
    EXPECT_EQ(ScriptThenEnd(s), "wait " + std::to_string(n) + "\nend\n") << n;
  }
}

TEST(IntOperand, FourBytesLeastSignificantFirst) {
  // A jump to the 257th of 300 one-byte instructions after it, at code
  // offset 5 + 256 = 261 = 0x105: the bytes 05 01 00 00.
  Scenario s;
  s.Byte(0x1c).Bytes({0x05, 0x01, 0x00, 0x00});
  for (int k = 0; k < 300; ++k) s.Byte(0x01);
  std::string expected = "jump3 00000527\n";  // 15 bytes, then 256 lines of 2
  for (int k = 0; k < 300; ++k) expected += "\\\n";
  expected += "end\n";
  EXPECT_EQ(ScriptThenEnd(s), expected);
}

TEST(IntOperand, TakesExactlyFourBytes) {
  Scenario s;
  s.Byte(0x1c).Int32(5).Byte(0x01);
  EXPECT_EQ(ScriptThenEnd(s), "jump3 00000015\n\\\nend\n");
}

// The string-variable rendering, through the reference form of a text.
TEST(StringVariable, RendersIndex0To99) {
  const struct {
    std::int32_t index;
    const char* line;
  } cases[] = {{0, "s0\n"}, {5, "s5\n"}, {9, "s9\n"}, {10, "s10\n"}, {99, "s99\n"}};
  for (const auto& k : cases) {
    Scenario s;
    s.Bytes({0xfe, 0x40}).Value(k.index);
    EXPECT_EQ(ScriptThenEnd(s), std::string(k.line) + "end\n") << k.index;
  }
  Scenario var;
  var.Bytes({0xfe, 0x40}).Var(150);  // a variable reference reads as 0
  EXPECT_EQ(ScriptThenEnd(var), " vg[150] s0\nend\n");
}

TEST(StringVariable, IndexOutside0To99IsAnErrorStop) {
  for (std::int32_t index : {-1, 100, 106, -2147483647 - 1, 2147483647}) {
    Scenario s;
    s.Byte(0x01).Bytes({0xfe, 0x40}).Value(index).Byte(0x01).Byte(0x00);
    const ConversionResult r = Convert(s);
    EXPECT_EQ(r.status, kRejected) << index;
    EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n") << index;
    EXPECT_EQ(r.script, "\\\n") << index;
    EXPECT_EQ(r.stderrText,
              "quolvex: scene.txt: error at offset 0x00000064: string-variable index " +
                  std::to_string(index) + " is outside 0 to 99\n");
  }
}

}  // namespace
}  // namespace quolvex::testing
