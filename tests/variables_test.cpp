// Variable assignment and arithmetic, choice menus, string variables, list
// and value settings, title and termination.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/support/instruction_checks.h"

namespace quolvex::testing {
namespace {

// Builds one instruction at a time and checks the exact script lines it converts to. A scenario
// passes through ScriptOf or ExpectScripts, which append a 0x01 and the end instruction, so an
// operand read too short or too long shows behind the expected line. An operand written with
// Var(n) puts the marker " vg[n] " in the script and counts as 0 in the line itself. Failing
// instructions go through ExpectErrorStop, which also demands that no marker or half-built line of
// theirs is kept.
TEST(Assignment, EveryOpcodeWithAFormat) {
  const struct {
    std::uint8_t op;
    const char* line;  // with A = 5 and B = 3
  } cases[] = {
      {0x37, "var = b 5 n 3\n"},  {0x39, "var = b 5 b 3\n"},  {0x3b, "var = v 5 n 3\n"},
      {0x3c, "var += v 5 n 3\n"}, {0x3d, "var -= v 5 n 3\n"}, {0x3e, "var *= v 5 n 3\n"},
      {0x3f, "var /= v 5 n 3\n"}, {0x40, "var %= v 5 n 3\n"}, {0x41, "var &= v 5 n 3\n"},
      {0x42, "var |= v 5 n 3\n"}, {0x43, "var ^= v 5 n 3\n"}, {0x49, "var = v 5 v 3\n"},
      {0x4a, "var += v 5 v 3\n"}, {0x4b, "var -= v 5 v 3\n"}, {0x4c, "var *= v 5 v 3\n"},
      {0x4d, "var /= v 5 v 3\n"}, {0x4e, "var %= v 5 v 3\n"}, {0x4f, "var &= v 5 v 3\n"},
      {0x50, "var |= v 5 v 3\n"}, {0x51, "var ^= v 5 v 3\n"},
  };
  for (const auto& k : cases) {
    // The flag assignments are dropped by the sequence filters; the others
    // reach the output as they are.
    if (k.op != 0x37 && k.op != 0x39) {
      Scenario s;
      s.Byte(k.op).Value(5).Value(3);
      EXPECT_EQ(ScriptOf(s), std::string(k.line) + "\\\nend\n") << std::hex << int{k.op};
    }
    // Both operands are read before "var ": their markers stand in front,
    // which also keeps the filters off the line.
    std::string marked = k.line;
    // The second operand is the only 3 in each line. Read from variable 3 it prints as 0, and the
    // marker carries the 3.
    marked.replace(marked.find('3'), 1, "0");
    Scenario s;
    s.Byte(k.op).Value(5).Var(3);
    EXPECT_EQ(ScriptOf(s), " vg[3] " + marked + "\\\nend\n") << std::hex << int{k.op};
  }
}

TEST(Assignment, MarkersPrecedeTheCommandWord) {
  // The smallest number is written as a difference because 2147483648 does not fit an int.
  const Case cases[] = {
      {"first operand", Scenario().Byte(0x3b).Var(10).Value(0), " vg[10] var = v 0 n 0\n"},
      {"both operands", Scenario().Byte(0x4a).Var(1).Var(2), " vg[1]  vg[2] var += v 0 v 0\n"},
      {"signed numbers", Scenario().Byte(0x3c).Value(-1).Value(-2147483647 - 1),
       "var += v -1 n -2147483648\n"},
  };
  ExpectScripts(cases);
}

TEST(Assignment, Opcodes56And57StopAfterTheirOperands) {
  for (std::uint8_t op : {0x56, 0x57}) {
    char reason[40];
    std::snprintf(reason, sizeof reason, "no assignment has opcode 0x%02x", op);
    // Var(1) is read before the stop, so its marker must be dropped along with the instruction.
    ExpectErrorStop(Scenario().Byte(op).Var(1).Value(2), reason, reason);
  }
}

// Adds one option to `s` itself and returns it for chaining. Str writes the zero that ends the
// literal, and the last 0x00 ends the formatted text.
Scenario& Option(Scenario& s, const char* text) { return s.Byte(0xFE).Str(text).Byte(0x00); }

TEST(ChoiceMenu, Lines) {
  Scenario two;
  two.Bytes({0x58, 0x01}).Value(2).Bytes({0x22, 0x00});
  Option(Option(two, "P"), "Q").Byte(0x23);
  Scenario noZero;
  noZero.Bytes({0x58, 0x02}).Value(1).Byte(0x22);
  Option(noZero, "A").Byte(0x23);
  Scenario hashInOption;
  // 0x23 closes the menu only where it follows a finished option. Here the first one is skipped as
  // an item code, and the "#" below is the same byte as text.
  hashInOption.Bytes({0x58, 0x01}).Value(1).Bytes({0x22, 0x00, 0x23});  // an item code, skipped
  Option(hashInOption, "#").Byte(0x23);
  Scenario markers;
  markers.Bytes({0x58, 0x01}).Var(4).Byte(0x22);
  Option(markers, "A").Byte(0xFD).Var(7).Byte(0x00).Byte(0x23);
  Scenario converted;
  converted.Bytes({0x58, 0x01})
      .Value(3)
      .Bytes({0x22, 0xFE, 0x41, 0x00, 0xFE, 0x82, 0xA0, 0x00, 0x00, 0x23});
  // The count is printed as read and not compared with the options: `converted` says 3 and holds
  // one. In "empty option" the first zero behind 0x22 is the optional one and the second ends an
  // option without items. With an opener other than 0x22 no options are read, and "select_end"
  // follows at once.
  const Case cases[] = {
      {"two options", two, "select 2\nP\nQ\nselect_end\n"},
      {"without the optional zero", noZero, "select 1\nA\nselect_end\n"},
      {"0x23 inside an option", hashInOption, "select 1\n#\nselect_end\n"},
      {"empty option", Scenario().Bytes({0x58, 0x01}).Value(9).Bytes({0x22, 0x00, 0x00, 0x23}),
       "select 9\n\nselect_end\n"},
      {"opener 0x00", Scenario().Bytes({0x58, 0x01}).Value(2).Byte(0x00), "select 2\nselect_end\n"},
      {"other opener", Scenario().Bytes({0x58, 0x02}).Value(2).Byte(0x23),
       "select 2\nselect_end\n"},
      {"markers where they are read", markers, " vg[4] select 0\nA\n vg[7] s0\nselect_end\n"},
      {"each item pairs on its own", converted, "select 3\nA\xB1\nselect_end\n"},
  };
  ExpectScripts(cases);
}

TEST(ChoiceMenu, ErrorStops) {
  ExpectOnlySubOpcodes(0x58, {0x01, 0x02});
  Scenario inOption;
  inOption.Bytes({0x58, 0x01}).Value(2).Bytes({0x22, 0x00});
  // The bad code stands where the second option begins, so the select line and the finished option
  // "A" must be discarded too.
  Option(inOption, "A").Byte(0x28);
  ExpectErrorStop(inOption, "item code 0x28 in a formatted text", "0x28 in the second option");
}

TEST(StringVariable, Lines) {
  const Case cases[] = {
      {"v = s", Scenario().Bytes({0x59, 0x02}).Value(4).Value(7), "v[4] = s[7]\n"},
      {"str", Scenario().Bytes({0x59, 0x01}).Value(3).Str("Name 1"), "str 3 \"Name 1\"\n"},
      {"str converted", Scenario().Bytes({0x59, 0x01}).Value(3).Raw("\x81\x96\x82\x61").Byte(0),
       "str 3 \"\x91\x8A\x91\xF2\"\n"},
      {"str markers", Scenario().Bytes({0x59, 0x01}).Var(3).Byte(0x40).Var(5),
       " vg[3]  vg[5] str 0 \"s0\"\n"},
      {"v = s markers", Scenario().Bytes({0x59, 0x02}).Value(4).Var(7), " vg[7] v[4] = s[0]\n"},
  };
  ExpectScripts(cases);
  // The operand is a variable so that a marker kept from a refused instruction would show in the
  // script.
  ExpectOnlySubOpcodes(0x59, {0x01, 0x02}, Scenario().Var(1));
  ExpectErrorStop(Scenario().Bytes({0x59, 0x01}).Value(3).Byte(0x40).Value(100),
                  "string-variable index 100 is outside 0 to 99", "str index 100");
}

TEST(ListSetting, Lines) {
  // The first value names a variable, and each later one is assigned to the next variable in turn.
  // Value(0) is the byte 0x10, length 1 and digit 0, so a zero in the list is not mistaken for the
  // 0x00 that ends it. The counter passes from -1 to 0, and from 2147483647 to -2147483648.
  const Case cases[] = {
      {"three values",
       Scenario().Bytes({0x5b, 0x01}).Value(20).Value(1).Value(0).Value(9).Byte(0x00),
       "v[20] = 1\nv[21] = 0\nv[22] = 9\n"},
      {"empty list", Scenario().Bytes({0x5b, 0x01}).Value(20).Byte(0x00), ""},
      {"marker of a value", Scenario().Bytes({0x5b, 0x01}).Value(20).Var(5).Value(2).Byte(0x00),
       " vg[5] v[20] = 0\nv[21] = 2\n"},
      {"marker of the first variable", Scenario().Bytes({0x5b, 0x01}).Var(20).Value(1).Byte(0x00),
       " vg[20] v[0] = 1\n"},
      {"long and signed values",
       Scenario().Bytes({0x5b, 0x01}).Value(-1).Value(-5).Value(2147483647).Byte(0x00),
       "v[-1] = -5\nv[0] = 2147483647\n"},
      {"the counter wraps",
       Scenario().Bytes({0x5b, 0x01}).Value(2147483647).Value(1).Value(2).Byte(0x00),
       "v[2147483647] = 1\nv[-2147483648] = 2\n"},
  };
  ExpectScripts(cases);
}

TEST(ListSetting, ErrorStops) {
  ExpectOnlySubOpcodes(0x5b, {0x01}, Scenario().Var(20));
  // A value that occupies no byte would never reach the list's end.
  for (std::uint8_t first : {0x01, 0x07, 0x0F, 0x80, 0x8F}) {
    Scenario s;
    // The bad value comes second, so the assignment already made from Value(1) must vanish as
    // well.
    s.Bytes({0x5b, 0x01}).Value(20).Value(1).Byte(first).Byte(0x00);
    ExpectErrorStop(s, "a list value of length 0 never reaches the list's end",
                    std::to_string(first));
  }
}

TEST(ValueSetting, LinesAndTheClamp) {
  // Only the second operand is limited, and only from above: 2000 becomes 1999, while -1 and the
  // most negative number pass. In "only S clamps" the 5000 on either side stays.
  const Case cases[] = {
      {"set_val", Scenario().Bytes({0x5c, 0x01}).Value(100).Value(5).Value(1), "set_val 100 5 1\n"},
      {"set_bit clamps 2000", Scenario().Bytes({0x5c, 0x02}).Value(100).Value(2000).Value(1),
       "set_bit 100 1999 1\n"},
      {"1999 stays", Scenario().Bytes({0x5c, 0x02}).Value(100).Value(1999).Value(1),
       "set_bit 100 1999 1\n"},
      {"-1 stays", Scenario().Bytes({0x5c, 0x01}).Value(100).Value(-1).Value(1),
       "set_val 100 -1 1\n"},
      {"most negative stays",
       Scenario().Bytes({0x5c, 0x01}).Value(0).Value(-2147483647 - 1).Value(0),
       "set_val 0 -2147483648 0\n"},
      {"largest clamps", Scenario().Bytes({0x5c, 0x01}).Value(0).Value(2147483647).Value(0),
       "set_val 0 1999 0\n"},
      {"only S clamps", Scenario().Bytes({0x5c, 0x01}).Value(5000).Value(7).Value(5000),
       "set_val 5000 7 5000\n"},
      {"markers", Scenario().Bytes({0x5c, 0x02}).Var(1).Var(2).Var(3),
       " vg[1]  vg[2]  vg[3] set_bit 0 0 0\n"},
  };
  ExpectScripts(cases);
  ExpectOnlySubOpcodes(0x5c, {0x01, 0x02}, Scenario().Value(1).Var(2).Value(3));
}

TEST(System, Lines) {
  Scenario title;
  title.Bytes({0x60, 0x04, 0xFE}).Str("Title ").Byte(0xFD).Value(2).Byte(0x00);
  // Several sub-opcodes write no line, yet their operands must still be read, or the leftover
  // bytes would be decoded as instructions. A variable among them leaves its marker without a
  // newline, so the "\\\n" of the following 0x01 lands on the same line.
  const Case cases[] = {
      {"60 02", Scenario().Bytes({0x60, 0x02}).Value(300), ""},
      {"60 03 marker only", Scenario().Bytes({0x60, 0x03}).Var(3), " vg[3] "},
      {"title", title, "title \"Title s2\"\n"},
      {"title marker", Scenario().Bytes({0x60, 0x04, 0xFD}).Var(8).Byte(0x00),
       " vg[8] title \"s0\"\n"},
      {"Terminate", Scenario().Bytes({0x60, 0x20}), "Terminate\n"},
      {"60 30", Scenario().Bytes({0x60, 0x30}).Value(1).Value(2), ""},
      {"60 31", Scenario().Bytes({0x60, 0x31}).Value(1).Value(2), ""},
      {"60 35", Scenario().Bytes({0x60, 0x35}).Value(1).Value(2), ""},
      {"60 36", Scenario().Bytes({0x60, 0x36}).Value(1).Value(2), ""},
      {"60 37 marker only", Scenario().Bytes({0x60, 0x37}).Value(1).Var(2), " vg[2] "},
  };
  ExpectScripts(cases);
  // This set has to match the sub-opcodes in the cases above; each of the other 247 is run and
  // must be refused.
  ExpectOnlySubOpcodes(0x60, {0x02, 0x03, 0x04, 0x20, 0x30, 0x31, 0x35, 0x36, 0x37});
}

}  // namespace
}  // namespace quolvex::testing
