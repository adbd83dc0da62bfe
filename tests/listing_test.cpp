// The listing: one row per decoded instruction, its text read off the
// conversion's own address map and output.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/listing_rows.h"
#include "tests/support/convert_checks.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

// A listing's rows, as the sink received them and as the program prints them.
struct Listed {
  struct Row {
    std::int32_t imageOffset;
    std::uint32_t outputOffset;
    std::uint8_t opcode;
    std::string text;
  };
  std::vector<Row> rows;
  std::string printed;
  ConversionResult result;
};

class CollectedRows final : public ListingSink {
 public:
  explicit CollectedRows(Listed& listed)
      : listed_(listed),
        printer_(
            [](std::string_view text, void* to) { static_cast<std::string*>(to)->append(text); },
            &listed.printed) {}
  void BeginRow(std::int32_t imageOffset, std::uint32_t outputOffset,
                std::uint8_t opcode) override {
    listed_.rows.push_back({imageOffset, outputOffset, opcode, {}});
    printer_.BeginRow(imageOffset, outputOffset, opcode);
  }
  void RowText(std::string_view piece) override {
    listed_.rows.back().text.append(piece);
    printer_.RowText(piece);
  }
  void EndRow() override { printer_.EndRow(); }
  void Finish() { printer_.Finish(); }

 private:
  Listed& listed_;
  ListingRows printer_;
};

// Lists `s`, and checks what must hold for every listing: the conversion is
// the plain one, each text begins where the texts before it end, and the
// texts joined are the output script.
Listed List(const Scenario& s) {
  Listed listed;
  CollectedRows rows(listed);
  MemorySource first(s.bytes());
  MemorySource second(s.bytes());
  const ConversionResult plain = RunConversion(s.bytes(), "scene.txt");
  listed.result = Reported(ListScenario(first, second, rows), "scene.txt", plain.script);
  rows.Finish();
  EXPECT_EQ(listed.result.stdoutText, plain.stdoutText);
  EXPECT_EQ(listed.result.stderrText, plain.stderrText);
  EXPECT_EQ(listed.result.status, plain.status);
  std::string joined;
  for (const Listed::Row& row : listed.rows) {
    if (!row.text.empty()) {
      EXPECT_EQ(row.outputOffset, joined.size());
    }
    joined.append(row.text);
  }
  EXPECT_EQ(joined, plain.script);
  return listed;
}

Scenario& Option(Scenario& s, const char* text) { return s.Byte(0xfe).Str(text).Byte(0x00); }

TEST(Listing, RowsOfDroppedSequencesAndAMultiLineMenu) {
  Scenario s;    // the code starts at 0x63
  s.Byte(0x01);  // "\\\n"
  s.Bytes({0x58, 0x01}).Value(2).Bytes({0x22, 0x00});
  Option(Option(s, "P"), "Q").Byte(0x23);  // a menu of four lines
  const std::int32_t dropped = s.Here();
  s.Byte(0x3b).Value(0).Value(0);                                   // "var = v 0 n 0", dropped
  s.Bytes({0x15, '(', 0x37}).Value(5).Value(1).Byte(')').Int32(0);  // sets off six
  s.Bytes({0x31, 0x02, 0x6d, 0x03, 0x16, 0x01}).Value(7).Bytes({0x19, 0x10});
  s.Byte(0x1c).Int32(0);
  s.Byte(0x1c).Int32(dropped);  // resolves to where the next text begins
  s.Byte(0x00);
  const Listed l = List(s);
  EXPECT_EQ(l.result.status, kSuccess);
  EXPECT_EQ(l.printed,
            "00000063 00000000 01\t\\\\\\n\n"
            "00000064 00000002 58\tselect 2\\nP\\nQ\\nselect_end\\n\n"
            "00000072 00000026 3b\n"
            "00000075 00000026 15\n"
            "0000007f 00000026 31\n"
            "00000081 00000026 6d\n"
            "00000083 00000026 16\n"
            "00000086 00000026 19\n"
            "00000088 00000026 1c\n"
            "0000008d 00000026 1c\tjump3 00000026\\n\n"
            "00000092 00000041 00\tend\\n\n");
}

TEST(Listing, RowsEndWithTheInstructionThatStopped) {
  struct Case {
    const char* name;
    Scenario tail;  // after a message "a" at 0x63, from 0x66 on
    std::string script;
    std::string lastRow;
    int status;
  } cases[] = {
      {"no such opcode", Scenario().Byte(0x05), "a\n", "00000066 00000002 05\n", kRejected},
      // The menu's pending lines are lost with the stop.
      {"damage inside a menu",
       [] {
         Scenario t;
         t.Bytes({0x58, 0x01}).Value(2).Bytes({0x22, 0x00});
         Option(t, "A").Byte(0x28);
         return t;
       }(),
       "a\n", "00000066 00000002 58\n", kRejected},
      // The opcode fetch past the end of the file lists nothing.
      {"the file ends before an end instruction", Scenario().Byte(0x01), "a\n\\\n",
       "00000066 00000002 01\t\\\\\\n\n", kRejected},
      // The bit-equality rule expects no text of the instruction after it.
      {"an assertion while decoding",
       Scenario().Bytes({0x15, '(', 0x37}).Value(5).Value(1).Byte(')').Int32(0).Byte(0x01), "a\n",
       "00000070 00000002 01\n", kAssertionFailed},
  };
  for (const Case& k : cases) {
    Scenario s;
    s.Byte(0xfe).Str("a").Raw(k.tail.bytes().substr(99));
    const Listed l = List(s);
    EXPECT_EQ(l.result.status, k.status) << k.name;
    EXPECT_EQ(l.result.script, k.script) << k.name;
    ASSERT_GE(l.printed.size(), k.lastRow.size()) << k.name;
    EXPECT_EQ(l.printed.substr(0, 25), "00000063 00000000 fe\ta\\n\n") << k.name;
    EXPECT_EQ(l.printed.substr(l.printed.size() - k.lastRow.size()), k.lastRow) << k.name;
  }
}

TEST(Listing, FixUpAssertionListsEveryInstructionWithItsPlaceholder) {
  Scenario s;
  s.Byte(0x1c).Int32(1).Byte(0x00);  // the target is inside the jump
  const Listed l = List(s);
  EXPECT_EQ(l.result.status, kAssertionFailed);
  EXPECT_EQ(l.printed,
            "00000063 00000000 1c\tjump3 xxxxxxxx\\n\n"
            "00000068 00000015 00\tend\\n\n");
}

}  // namespace
}  // namespace quolvex::testing
