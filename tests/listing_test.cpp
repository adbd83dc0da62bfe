// The listing: one row per decoded instruction, its text read off the
// conversion's own address map and output.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/listing/list_file.h"
#include "cli/listing/listing_rows.h"
#include "tests/support/convert_checks.h"
#include "tests/support/listing_text.h"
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

namespace quolvex::testing {
namespace {

// The rows that ListingRows prints for rows whose texts come in `pieces`.
std::string Printed(const std::vector<std::vector<std::string>>& rows) {
  std::string printed;
  ListingRows printer(
      [](std::string_view text, void* to) { static_cast<std::string*>(to)->append(text); },
      &printed);
  for (const std::vector<std::string>& pieces : rows) {
    printer.BeginRow(0x63, 0, 0xfe);
    for (const std::string& piece : pieces) printer.RowText(piece);
    printer.EndRow();
  }
  printer.Finish();
  return printed;
}

TEST(ListingEscape, ByCharacter) {
  const std::string row = "00000063 00000000 fe\t";
  struct Case {
    std::vector<std::string> pieces;
    std::string text;
  } cases[] = {
      {{"\x95\x5c"}, "\x95\x5c"},        // a two-byte character ending in '\'
      {{"\x83\x5c\\"}, "\x83\x5c\\\\"},  // and then a '\' of its own
      {{"\x95", "\x5c"}, "\x95\x5c"},    // split between two pieces
      {{"a\\b\nc"}, "a\\\\b\\nc"},
      {{"\x95\x95\x5c"}, "\x95\x95\\\\"},          // the second 0x95 is the second byte
      {{"\xe0\x40\xfc\xfc"}, "\xe0\x40\xfc\xfc"},  // the ends of both ranges
      {{"\x95"}, "\\x95"},                         // a lead byte that ends the row
      {{"\x95\n"}, "\\x95\\n"},                    // or that a line feed follows
      {{"\x81\x7f"}, "\\x81\x7f"},                 // 0x7f is no second byte
      {{"\x9f\x3f"}, "\\x9f\x3f"},
      {{"\xa0\x5c\xfd\x5c\x80\x5c"}, "\xa0\\\\\xfd\\\\\x80\\\\"},  // no lead bytes
      {{"\xb1\r\t"}, "\xb1\r\t"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Printed({k.pieces}), row + k.text + "\n") << k.text;
  }
  // Each row is read afresh: a lead byte at the end of one never pairs with
  // the next row's first byte.
  EXPECT_EQ(Printed({{"\x95"}, {"\x5c"}}), row + "\\x95\n" + row + "\\\\\n");
}

// Whatever the bytes and however they are cut into pieces, the row holds
// no line feed and reads back as the bytes.
TEST(ListingEscape, ReadsBackAsTheBytes) {
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int trial = 0; trial < 2000; ++trial) {
    std::string bytes;
    const int size = static_cast<int>(next() % 24);
    for (int k = 0; k < size; ++k) {
      static const unsigned char kTelling[] = {0x5c, 0x0a, 0x81, 0x9f, 0xe0, 0xfc,
                                               0x40, 0x7e, 0x7f, 0x80, 0x78, 0x00};
      bytes.push_back(static_cast<char>(next() % 3 == 0 ? next() % 256 : kTelling[next() % 12]));
    }
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t length = 1 + next() % 5;
      pieces.push_back(bytes.substr(at, length));
      at += length;
    }
    const std::string printed = Printed({pieces});
    const std::string prefix = bytes.empty() ? "00000063 00000000 fe" : "00000063 00000000 fe\t";
    ASSERT_EQ(printed.compare(0, prefix.size(), prefix), 0);
    const std::string text = printed.substr(prefix.size(), printed.size() - prefix.size() - 1);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(UnescapeListingText(text), bytes) << printed;
  }
}

// The two passes of the listing over one file: the rows of the same bytes,
// and a file whose bytes changed between the passes named as such, after
// the rows the second pass made.
TEST(ListingPasses, AFileThatChangedBetweenThePassesIsAReadFailure) {
  Scenario s;
  s.Byte(0xfe).Str("one").Byte(0x1c).Int32(0).Byte(0x00);
  const std::string bytes = s.bytes();
  std::string changed = bytes;
  changed[changed.size() - 8] ^= 0x01;  // a byte of the message text
  const auto append = [](std::string_view rows, void* to) {
    static_cast<std::string*>(to)->append(rows);
  };
  std::string same;
  MemorySource first(bytes), again(bytes, 3);  // the pieces need not match
  const ListResult listed = ListPasses(first, again, "scene.txt", append, &same);
  ASSERT_FALSE(listed.error) << listed.error->reason;
  ASSERT_TRUE(listed.outcome);
  EXPECT_TRUE(listed.outcome->converted());
  EXPECT_EQ(same,
            "00000063 00000000 fe\tone\\n\n"
            "00000068 00000004 1c\tjump3 00000000\\n\n"
            "0000006d 00000019 00\tend\\n\n");

  std::string rows;
  MemorySource before(bytes), after(changed);
  const ListResult failed = ListPasses(before, after, "scene.txt", append, &rows);
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->action, FileAction::kRead);
  EXPECT_EQ(failed.error->path, "scene.txt");
  EXPECT_EQ(failed.error->reason, "the file changed while it was read");
  EXPECT_FALSE(failed.outcome);
  // Shorter in the second pass: changed too.
  MemorySource whole(bytes), shorter(std::string_view(bytes).substr(0, bytes.size() - 1));
  EXPECT_TRUE(ListPasses(whole, shorter, "scene.txt", append, &rows).error);
}

}  // namespace
}  // namespace quolvex::testing
