// Music, sound effects and waits.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/support/instruction_checks.h"

namespace quolvex::testing {
namespace {

// A Var operand puts " vg[n]" before the command and leaves a placeholder in the operand's own
// position: 0 for a number, s0 for a name. So 0e 10 with Var(6) gives " vg[6] bgm_fade 0". For bgm
// the sub-opcode sets the last number, 01 giving 1 and 03 giving 0. Names are not escaped: a quote
// inside one comes out as it is.
TEST(Sound, Lines) {
  const Case cases[] = {
      {"bgm, loop", Scenario().Bytes({0x0e, 0x01}).Str("BGM01"), "bgm BGM01 1\n"},
      {"bgm, once", Scenario().Bytes({0x0e, 0x03}).Str("BGM01"), "bgm BGM01 0\n"},
      {"bgm name with blanks, bare", Scenario().Bytes({0x0e, 0x01}).Str("A B\"C"),
       "bgm A B\"C 1\n"},
      {"bgm name converted", Scenario().Bytes({0x0e, 0x03}).Raw("\x82\xA0").Byte(0),
       "bgm \xB1 0\n"},
      {"bgm name by reference", Scenario().Bytes({0x0e, 0x01, 0x40}).Var(4), " vg[4] bgm s0 1\n"},
      {"bgm_fade", Scenario().Bytes({0x0e, 0x10}).Value(1000), "bgm_fade 1000\n"},
      {"bgm_fade marker", Scenario().Bytes({0x0e, 0x10}).Var(6), " vg[6] bgm_fade 0\n"},
      {"bgm_stop", Scenario().Bytes({0x0e, 0x11}), "bgm_stop\n"},
      {"wav", Scenario().Bytes({0x0e, 0x30}).Str("SE 1\"x"), "wav \"SE 1\"x\"\n"},
      {"wav empty", Scenario().Bytes({0x0e, 0x30, 0x00}), "wav \"\"\n"},
      {"wav_stop", Scenario().Bytes({0x0e, 0x36}), "wav_stop\n"},
      {"wav_stop3", Scenario().Bytes({0x0e, 0x38}), "wav_stop3\n"},
  };
  // Each expected script ends with a line holding one backslash, then end, so the table lists only
  // what the instruction itself adds.
  for (const Case& k : cases) EXPECT_EQ(ScriptOf(k.body), k.script + "\\\nend\n") << k.name;
}

// The marker precedes the whole command whichever operand it replaces: Value(1).Var(2) gives "
// vg[2] wait2 1 0". The last four rows are accepted but write nothing, so only the common ending
// remains.
TEST(Wait, Lines) {
  const Case cases[] = {
      {"wait", Scenario().Bytes({0x19, 0x01}).Value(60), "wait 60\n"},
      {"wait marker", Scenario().Bytes({0x19, 0x01}).Var(60), " vg[60] wait 0\n"},
      {"wait2 in image order", Scenario().Bytes({0x19, 0x02}).Value(1).Value(2), "wait2 1 2\n"},
      {"wait2 second marker", Scenario().Bytes({0x19, 0x02}).Value(1).Var(2), " vg[2] wait2 1 0\n"},
      {"wait2 first marker", Scenario().Bytes({0x19, 0x02}).Var(1).Value(2), " vg[1] wait2 0 2\n"},
      {"wait3", Scenario().Bytes({0x19, 0x04}).Value(-7), "wait3 -7\n"},
      {"wait4 in image order", Scenario().Bytes({0x19, 0x05}).Value(3).Value(4), "wait4 3 4\n"},
      {"wait4 second marker", Scenario().Bytes({0x19, 0x05}).Value(3).Var(4), " vg[4] wait4 3 0\n"},
      {"wait4 first marker", Scenario().Bytes({0x19, 0x05}).Var(3).Value(4), " vg[3] wait4 0 4\n"},
      {"19 03", Scenario().Bytes({0x19, 0x03}), ""},
      {"19 10", Scenario().Bytes({0x19, 0x10}), ""},
      {"19 11", Scenario().Bytes({0x19, 0x11}), ""},
      {"19 13", Scenario().Bytes({0x19, 0x13}), ""},
  };
  for (const Case& k : cases) EXPECT_EQ(ScriptOf(k.body), k.script + "\\\nend\n") << k.name;
}

// These lists hold the same sub-opcodes as the tables above, including the 19 ones that write no
// line; a newly accepted one belongs in both places.
TEST(Sound, UnacceptedSubOpcodesStop) {
  ExpectOnlySubOpcodes(0x0e, {0x01, 0x03, 0x10, 0x11, 0x30, 0x36, 0x38});
  ExpectOnlySubOpcodes(0x19, {0x01, 0x02, 0x03, 0x04, 0x05, 0x10, 0x11, 0x13});
}

}  // namespace
}  // namespace quolvex::testing
