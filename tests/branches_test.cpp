// Condition expressions, jumps, calls and returns.
#include <gtest/gtest.h>

#include "tests/support/convert_checks.h"

namespace quolvex::testing {
namespace {

// One condition of a conditional jump and the text it must give; the name only labels a failure.
struct ConditionCase {
  const char* name;
  Scenario body;  // the bytes after opcode 0x15, up to the target operand
  // Expected text up to the jump target, trailing space included, since the loop appends the
  // target and the end line straight after it.
  const char* line;
};

// The operator code also picks the letter in front of each operand: 0x38 gives "b 1 b 1997", while
// 0x3a gives "v 2 n 0".
TEST(Conditions, TranslateTokenByToken) {
  const ConditionCase cases[] = {
      {"flag against flag", Scenario().Bytes({'(', 0x38}).Value(1).Value(1997).Byte(')'),
       "jump1 ( != b 1 b 1997 ) "},
      {"conjunction",
       Scenario()
           .Bytes({'(', 0x3a})
           .Value(2)
           .Value(0)
           .Byte('&')
           .Byte(0x36)
           .Value(1998)
           .Value(0)
           .Byte(')'),
       "jump1 ( != v 2 n 0 and != b 1998 n 0 ) "},
      {"nested groups",
       Scenario()
           .Bytes({'(', '(', 0x36})
           .Value(1)
           .Value(0)
           .Bytes({')', 0x27, '(', 0x49})
           .Value(2)
           .Value(3)
           .Bytes({')', ')'}),
       "jump1 ( ( != b 1 n 0 ) or ( == v 2 v 3 ) ) "},
      {"marker in front of the operator", Scenario().Bytes({'(', 0x3b}).Var(7).Value(3).Byte(')'),
       "jump1 (  vg[7] == v 0 n 3 ) "},
      {"no opening group ends at the first ')'", Scenario().Byte(0x37).Value(1).Value(1).Byte(')'),
       "jump1 == b 1 n 1 ) "},
      {"lone ')'", Scenario().Byte(')'), "jump1 ) "},
      {"code without text reads its operands",
       Scenario().Bytes({'(', 0x3c}).Value(5).Value(6).Byte(')'), "jump1 ( ) "},
      {"0x42 prints as 0x41", Scenario().Bytes({'(', 0x42}).Value(4).Value(8).Byte(')'),
       "jump1 ( & v 4 n 8 ) "},
      {"0x50 prints as 0x4f", Scenario().Bytes({'(', 0x50}).Value(4).Value(8).Byte(')'),
       "jump1 ( & v 4 v 8 ) "},
      {"ignored bytes", Scenario().Bytes({'(', 0x00, 0x20, 0x80, 0x55}).Value(1).Value(2).Byte(')'),
       "jump1 ( <= v 1 v 2 ) "},
      {"negative operand", Scenario().Bytes({'(', 0x45}).Value(-5).Value(-2147483647 - 1).Byte(')'),
       "jump1 ( < v -5 n -2147483648 ) "},
  };
  for (const ConditionCase& k : cases) {
    Scenario s;
    // Target 0 is the jump itself, the first instruction, so it resolves to output offset 00000000
    // whatever the condition's length.
    s.Byte(0x15).Raw(k.body.code()).Int32(0).Byte(0x00);
    const ConversionResult r = Convert(s);
    EXPECT_EQ(r.status, kSuccess) << k.name;
    EXPECT_EQ(r.script, std::string(k.line) + "00000000\nend\n") << k.name;
  }
}

// Inside a second group, so that no sequence filter takes the line.
TEST(Conditions, EveryComparisonCode) {
  // Codes 0x36 to 0x55 and their text; "" for the codes that print nothing.
  const char* texts[] = {"!= b", "== b", "!= b", "== b", "!= v", "== v", "",     "",
                         "",     "",     "",     "& v",  "& v",  "^ v",  "> v",  "< v",
                         ">= v", "<= v", "!= v", "== v", "",     "",     "",     "",
                         "",     "& v",  "& v",  "^ v",  "> v",  "< v",  ">= v", "<= v"};
  for (int code = 0x36; code <= 0x55; ++code) {
    const std::string op = texts[code - 0x36];
    // The table holds the operator and the first operand's letter; the second letter follows from
    // the code range. Code 0x36 gives "!= b 3 n 4", 0x38 "!= b 3 b 4" and 0x49 "== v 3 v 4".
    const char second = code == 0x38 || code == 0x39 ? 'b' : code >= 0x48 ? 'v' : 'n';
    Scenario s;
    s.Bytes({0x15, '(', '(', static_cast<std::uint8_t>(code)}).Value(3).Value(4).Bytes({')', ')'});
    s.Int32(0).Byte(0x00);
    // A code without text must still consume both operands, or their bytes would be read as part
    // of the condition and the closing groups would no longer line up.
    const std::string expected =
        "jump1 ( ( " + (op.empty() ? "" : op + " 3 " + second + " 4 ") + ") ) 00000000\nend\n";
    EXPECT_EQ(Convert(s).script, expected) << std::hex << code;
  }
}

// Both images fail inside a condition. Lines finished before it stay in the script, but nothing of
// the unfinished jump appears.
TEST(Conditions, StopsOnXAndAtTheEndOfTheImage) {
  Scenario withX;
  withX.Byte(0x01)
      .Bytes({0x15, '(', 0x37})
      .Value(1)
      .Value(1)
      .Byte('X')
      .Byte(')')
      .Int32(0)
      .Byte(0x00);
  ConversionResult r = Convert(withX);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, "\\\n");
  EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n");

  Scenario neverCloses;
  // Two groups open and one closes, so the reader still wants a ')' when the bytes run out.
  neverCloses.Bytes({0x15, '(', '(', 0x37}).Value(1).Value(1).Byte(')');
  r = Convert(neverCloses);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, "");
}

TEST(Branches, TargetsResolveToOutputOffsets) {
  // 0: jump3 forward to the message; then a call backward to the first
  // instruction; then the message; then the end.
  Scenario s;
  s.Byte(0x1c);
  // Position of the placeholder operand in the whole image, header included, because it later
  // indexes the string from bytes().
  const std::size_t forwardAt = s.size();
  s.Int32(0);
  s.Byte(0x1b).Int32(0);
  // Targets count from the code start: two five-byte instructions come first, so this is 10.
  const std::int32_t message = s.Here();
  s.Byte(0xfe).Str("hello").Byte(0x00);
  std::string bytes = s.bytes();
  // The forward target is known only now, so it is patched into a copy, lowest byte first: 10
  // becomes 0A 00 00 00. The copy is converted directly because the builder still holds the zero
  // placeholder.
  for (int k = 0; k < 4; ++k) bytes[forwardAt + k] = static_cast<char>(message >> (8 * k));
  const ConversionResult r = RunConversion(bytes, "scene.txt");
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.script, "jump3 00000029\ncall 00000000\nhello\nend\n");
}

TEST(Branches, TargetsAreRelativeToTheCodeStart) {
  // With header word 1 the code starts at 103.
  Scenario s(1);
  // One opcode byte and four operand bytes make 5, with no share of the longer header in it. The
  // jump line is 15 characters long, hence 00000015.
  s.Byte(0x1c).Int32(5).Byte(0x00);  // target 5: the end instruction
  EXPECT_EQ(Convert(s).script, "jump3 00000015\nend\n");
}

TEST(Branches, JumpAndCallByNumber) {
  Scenario s;
  // The byte after 0x16 selects call2 or jump2. A variable operand puts its marker in front of the
  // instruction's name and leaves 0 as the printed number.
  s.Bytes({0x16, 0x02}).Value(12).Bytes({0x16, 0x01}).Var(4).Byte(0x00);
  EXPECT_EQ(Convert(s).script, "call2 12\n vg[4] jump2 0\nend\n");

  Scenario bad;
  bad.Bytes({0x16, 0x03}).Value(1).Byte(0x00);
  EXPECT_EQ(Convert(bad).status, kRejected);
}

TEST(Branches, Returns) {
  Scenario s;
  s.Bytes({0x20, 0x01, 0x20, 0x02, 0x00});
  EXPECT_EQ(Convert(s).script, "return_local\nret\nend\n");
  // The values on either side of the two accepted ones, and the largest byte. The 0x00 here is
  // read as the selector after 0x20, not as the end instruction.
  for (std::uint8_t sub : {0x00, 0x03, 0xff}) {
    Scenario bad;
    bad.Bytes({0x20, sub, 0x00});
    // Braces turn the byte into an int, so that a failure prints a number instead of a character.
    EXPECT_EQ(Convert(bad).status, kRejected) << int{sub};
  }
}

TEST(Branches, TargetOperandCutOffIsAnError) {
  Scenario s;
  // Only three of the four operand bytes are there.
  s.Byte(0x01).Byte(0x1c).Bytes({0x00, 0x00, 0x00});
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, "\\\n");
  // The error names the jump's opcode, not the place where the bytes ran out: code starts at 0x63
  // and the one-byte instruction before the jump puts it at 0x64.
  EXPECT_NE(r.stderrText.find("error at offset 0x00000064"), std::string::npos) << r.stderrText;
}

}  // namespace
}  // namespace quolvex::testing
