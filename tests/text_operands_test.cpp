// The two text encodings: the text operand through the message text line
// (0xfe), the formatted text operand through the title line (0x60 0x04).
// Every case is followed by a 0x01 instruction, so a cursor that stopped
// anywhere but the operand's end shows in the output.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/instruction_checks.h"

namespace quolvex::testing {
namespace {

// Feeds hand-encoded text operands to the converter and compares the script it returns. The tables
// of good cases go through ScriptOf, which expects success and closes each script with the line of
// 0x01 and "end". RunWithLine adds the same two instructions but returns the whole result, so that
// a test can expect a rejection. The rejected scenarios begin with 0x01 or 0x03, whose "\\\n" must
// be all that is left in the script.
ConversionResult RunWithLine(Scenario body) {
  body.Byte(0x01).Byte(0x00);
  return Convert(body);
}

// For a message, `line` is the whole line with its newline; for a formatted text it may be just
// the text between the title's quotes.
struct TextCase {
  const char* name;
  std::string operand;
  std::string line;  // the committed line, before the following "\\\n"
};

// 0x40 as the first byte announces a value instead of text. In 0x23 0x06 the high digit 2 is the
// length and the index is 3 + (6 << 4) = 99. The top bit of 0xA2 marks a variable, here 2 + (1 <<
// 4) = 18: it is named in the marker, and the index prints as 0.
TEST(TextOperand, WorkedExamples) {
  const TextCase cases[] = {
      {"reference form", Bytes({0x40, 0x15}), "s5\n"},
      {"reference form, variable reference", Bytes({0x40, 0xA2, 0x01}), " vg[18] s0\n"},
      {"reference form, index 99", Bytes({0x40, 0x23, 0x06}), "s99\n"},
      {"two hiragana", Bytes({0x82, 0xA0, 0x82, 0xA2, 0x00}), Bytes({0xB1, 0xB2, '\n'})},
      {"empty", Bytes({0x00}), "\n"},
      {"name placeholder and bracket pair",
       Bytes({0x81, 0x79, 0x81, 0x7A, 0x81, 0x96, 0x82, 0x60, 0x00}),
       Bytes({0x97, 0x53, 0x88, 0xEA, '\n'})},
      // The advance is the source's length, however much the text shrank.
      {"shortened text", Bytes({0x81, 0x79, 0x81, 0x7A, 0x82, 0xA0, 0x82, 0xA2, 0x00}),
       Bytes({0xB1, 0xB2, '\n'})},
      {"0x40 after the first byte is plain", Bytes({0x41, 0x40, 0x00}), "A@\n"},
      {"'%' is plain text", Bytes({'%', 'd', '%', '%', 0x00}), "%d%%\n"},
  };
  for (const TextCase& k : cases) {
    Scenario s;
    s.Byte(0xfe).Raw(k.operand);
    EXPECT_EQ(ScriptOf(s), k.line + "\\\nend\n") << k.name;
  }
}

TEST(TextOperand, ReferenceFormWithLengthZeroLeavesTheCursorOnIt) {
  // 40 00: the index reads 0 from the 0x00 and leaves it for the next read,
  // the end instruction; the 0x01 behind it is never decoded.
  Scenario s;
  s.Bytes({0xfe, 0x40, 0x00, 0x01, 0x00});
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kSuccess);
  // Had the cursor moved past the 0x00, the 0x01 would have added a "\\\n" before "end".
  EXPECT_EQ(r.script, "s0\nend\n");
}

TEST(TextOperand, OutOfRangeReferenceIsAnErrorStop) {
  Scenario s;
  // 0x2A 0x06 is 10 + (6 << 4) = 106, above the highest index, 99.
  s.Byte(0x03).Bytes({0xfe, 0x40, 0x2A, 0x06});
  const ConversionResult r = RunWithLine(s);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n");
  EXPECT_EQ(r.script, "\\\n");
}

TEST(TextOperand, LongTextIsDeliveredWhole) {
  std::string source;
  std::string converted;
  for (int k = 0; k < 3000; ++k) {
    // Each round adds four source bytes and three converted ones, 12000 against 9000 in all. An
    // odd number of source bytes per round would move every second hiragana off the grid and leave
    // it unconverted.
    source += Bytes({'a', 'b', 0x82, 0xA0});  // the hiragana stays on the even grid
    converted += Bytes({'a', 'b', 0xB1});
  }
  Scenario s;
  s.Byte(0xff).Str(source);
  EXPECT_EQ(ScriptOf(s), converted + "\n\\\nend\n");
}

TEST(TextOperand, UnterminatedTextIsAnErrorStop) {
  Scenario s;
  // The image ends right behind the "c". RunWithLine would not do here, because the 0x00 it
  // appends would terminate the text.
  s.Byte(0x01).Byte(0xfe).Raw("abc");
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, "\\\n");
}

// Items follow one another until a 0x00 stands where an item code is due. "all at once" reads 0xFD
// 0x17 as s7, 0x10 0x03 0x23 0x06 as s99, and 0x10 0x28 as nothing, since behind 0x10 the 0x28 is
// no item code; then come the literal "E" and the end.
TEST(FormattedTextOperand, WorkedExamplesAndItems) {
  const TextCase cases[] = {
      {"literal then reference", Bytes({0xFE, 0x41, 0x42, 0x00, 0xFD, 0x13, 0x00}), "ABs3"},
      {"control item with 0x03", Bytes({0x10, 0x03, 0x15, 0x00}), "s5"},
      {"control item with another byte", Bytes({0x10, 0x07, 0x00}), ""},
      {"unknown item code skipped", Bytes({0x41, 0x00}), ""},
      {"reference item, variable reference", Bytes({0xFD, 0xA6, 0x01, 0x00}),
       " vg[22] title \"s0\"\n"},
      {"reference item with length 0 ends at the same byte", Bytes({0xFD, 0x00}), "s0"},
      {"control item's 0x00 does not end the operand", Bytes({0x10, 0x00, 0xFE, 0x41, 0x00, 0x00}),
       "A"},
      {"item codes 0x40, 0x41, 0x01 cost one byte each",
       Bytes({0x40, 0x41, 0x01, 0xFF, 0x42, 0x00, 0x00}), "B"},
      {"each literal item pairs from its own first byte",
       Bytes({0xFE, 0x41, 0x00, 0xFE, 0x82, 0xA0, 0x00, 0x00}), Bytes({0x41, 0xB1})},
      {"one literal item keeps one grid", Bytes({0xFE, 0x41, 0x82, 0xA0, 0x00, 0x00}),
       Bytes({0x41, 0x82, 0xA0})},
      {"each literal item drops its leading bracket pair",
       Bytes({0xFE, 0x81, 0x79, 0x81, 0x7A, 0x41, 0x00, 0xFE, 0x81, 0x79, 0x81, 0x7A, 0x42, 0x00,
              0x00}),
       "AB"},
      {"empty literal item", Bytes({0xFE, 0x00, 0xFE, 0x43, 0x00, 0x00}), "C"},
      {"0xFF literal item", Bytes({0xFF, 0x44, 0x00, 0x00}), "D"},
      {"all at once",
       Bytes({0xFD, 0x17, 0x10, 0x03, 0x23, 0x06, 0x10, 0x28, 0xFE, 0x45, 0x00, 0x00}), "s7s99E"},
      {"empty operand", Bytes({0x00}), ""},
  };
  for (const TextCase& k : cases) {
    Scenario s;
    s.Bytes({0x60, 0x04}).Raw(k.operand);
    // A case that expects a marker spells out its whole line, because the marker stands before the
    // word "title"; the others get the command, quotes and newline here. A case whose plain text
    // contained "title" would be taken for a whole line.
    const std::string line =
        k.line.find("title") == std::string::npos ? "title \"" + k.line + "\"\n" : k.line;
    EXPECT_EQ(ScriptOf(s), line + "\\\nend\n") << k.name;
  }
}

TEST(FormattedTextOperand, MarkersOfControlItemsComeFirst) {
  Scenario s;
  s.Bytes({0x60, 0x04, 0xFE}).Str("x").Bytes({0x10, 0x03}).Var(8).Byte(0xFD).Var(9).Byte(0x00);
  // The markers keep the order of reading, though the "x" was read before both. Each brings a
  // space on either side, hence the two spaces between them.
  EXPECT_EQ(ScriptOf(s), " vg[8]  vg[9] title \"xs0s0\"\n\\\nend\n");
}

TEST(FormattedTextOperand, ErrorStops) {
  // 0x24 0x06 is 4 + (6 << 4) = 100, one past the range. 0x5F has length 5, and its bytes set all
  // 32 bits, which is -1.
  const struct {
    const char* name;
    std::string operand;
  } cases[] = {
      {"item code 0x28", Bytes({0x28})},
      {"item code 0x28 after a literal", Bytes({0xFE, 0x41, 0x00, 0x28, 0x00})},
      {"reference item index 100", Bytes({0xFD, 0x24, 0x06, 0x00})},
      {"control item index -1", Bytes({0x10, 0x03, 0x5F, 0xFF, 0xFF, 0xFF, 0x0F, 0x00})},
      {"no end item", Bytes({0xFE, 0x41, 0x00})},
  };
  for (const auto& k : cases) {
    Scenario s;
    s.Byte(0x03).Bytes({0x60, 0x04}).Raw(k.operand);
    // ScriptOf's extra bytes would hide the missing end item: 0x01 would be skipped as an item
    // code and 0x00 would end the operand.
    const ConversionResult r = Convert(s);  // no instruction after it
    EXPECT_EQ(r.status, kRejected) << k.name;
    EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n") << k.name;
    EXPECT_EQ(r.script, "\\\n") << k.name;
  }
}

TEST(FormattedTextOperand, LongItemsAreDeliveredWhole) {
  const std::string first(3000, 'p');
  const std::string second(2500, 'q');
  Scenario s;
  s.Bytes({0x60, 0x04, 0xFE}).Str(first).Byte(0xFF).Str(second).Byte(0x00);
  EXPECT_EQ(ScriptOf(s), "title \"" + first + second + "\"\n\\\nend\n");
}

}  // namespace
}  // namespace quolvex::testing
