// Message control, message text and the skipped instructions.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/support/instruction_checks.h"

namespace quolvex::testing {
namespace {

// Each row gives one instruction's bytes and the script they must produce. A two-byte message text
// can come out as a single byte (82 A0 as B1). A message that starts with 0x40 is a
// string-variable reference: 0x15 reads as 5 and prints s5, while a variable reference reads as 0,
// so its marker stands before s0.
TEST(Messages, Lines) {
  const Case cases[] = {
      {"01", Scenario().Byte(0x01), "\\\n"},
      {"03", Scenario().Byte(0x03), "\\\n"},
      {"02 01", Scenario().Bytes({0x02, 0x01}), "$\n"},
      {"02 02", Scenario().Bytes({0x02, 0x02}), "$\n"},
      {"04 01", Scenario().Bytes({0x04, 0x01}), "msg_hide\n"},
      {"fe literal", Scenario().Byte(0xfe).Raw("\x82\xA0").Byte(0x00), "\xB1\n"},
      {"ff reference", Scenario().Bytes({0xff, 0x40, 0x15}), "s5\n"},
      {"fe empty", Scenario().Bytes({0xfe, 0x00}), "\n"},
      {"fe marker first", Scenario().Bytes({0xfe, 0x40}).Var(7), " vg[7] s0\n"},
  };
  // The suffix is the line of a following 0x01 and then the end line, so a body that read too few
  // or too many bytes shows up here.
  for (const Case& k : cases)
    EXPECT_EQ(ScriptOf(k.body), std::string(k.script) + "\\\nend\n") << k.name;
}

// These instructions print nothing of their own, but their operands must still be read: the next
// opcode is found only if they are, and variable references among them leave markers. Var(1),
// Value(2), Var(3) gives " vg[1]  vg[3] ", each marker bringing its own spaces.
TEST(Messages, SkippedInstructionsReadTheirWholeLayout) {
  const Case cases[] = {
      {"31 02", Scenario().Bytes({0x31, 0x02}), ""},
      {"63 20 byte value", Scenario().Bytes({0x63, 0x20, 0x07, 0x15}), ""},
      {"63 20, the byte is any byte", Scenario().Bytes({0x63, 0x20, 0x00}).Value(300), ""},
      {"63 20, marker only", Scenario().Bytes({0x63, 0x20, 0x07, 0xA4, 0x12}), " vg[292] "},
      {"6d 02", Scenario().Bytes({0x6d, 0x02, 0x15, 0x15}).Value(4000), ""},
      {"6d 02 markers in order", Scenario().Bytes({0x6d, 0x02}).Var(1).Value(2).Var(3),
       " vg[1]  vg[3] "},
      {"6d 03", Scenario().Bytes({0x6d, 0x03}), ""},
      {"6d 20", Scenario().Bytes({0x6d, 0x20}), ""},
      {"6d 21", Scenario().Bytes({0x6d, 0x21}), ""},
      {"73 1d", Scenario().Bytes({0x73, 0x1d, 0x15}), ""},
      {"73 2d", Scenario().Bytes({0x73, 0x2d}).Value(-1), ""},
      {"73 2d marker", Scenario().Bytes({0x73, 0x2d}).Var(12), " vg[12] "},
  };
  for (const Case& k : cases)
    EXPECT_EQ(ScriptOf(k.body), std::string(k.script) + "\\\nend\n") << k.name;
}

// Each sub-opcode listed here also has a row in the tables above, so accepting a new one means
// changing both.
TEST(Messages, UnacceptedSubOpcodesStop) {
  ExpectOnlySubOpcodes(0x02, {0x01, 0x02});
  ExpectOnlySubOpcodes(0x04, {0x01});
  ExpectOnlySubOpcodes(0x31, {0x02});
  ExpectOnlySubOpcodes(0x63, {0x20});
  ExpectOnlySubOpcodes(0x6d, {0x02, 0x03, 0x20, 0x21});
  ExpectOnlySubOpcodes(0x73, {0x1d, 0x2d});
}

// Index 100 is just past the last valid one, 99. The "$" line was committed before the stop and
// stays; the 0x01 after it adds no line.
TEST(Messages, OutOfRangeReferenceStopsAfterTheCommittedLines) {
  Scenario s;
  s.Bytes({0x02, 0x01, 0xfe, 0x40}).Value(100).Byte(0x01).Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n");
  EXPECT_EQ(r.script, "$\n");
}

TEST(Messages, LongMessageLineKeepsItsLineFeed) {
  // Longer than any fixed buffer: the whole text and its line feed arrive.
  for (std::size_t length : {1023u, 1024u, 6000u}) {
    // With its line feed, the first length makes exactly 1024 bytes and the second 1025.
    const std::string text(length, 'm');
    Scenario s;
    s.Byte(0xfe).Str(text);
    EXPECT_EQ(ScriptOf(s), text + "\n\\\nend\n") << length;
  }
}

}  // namespace
}  // namespace quolvex::testing
