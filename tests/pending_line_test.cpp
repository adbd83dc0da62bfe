// The pending line: pieces, the line rewrites after every append, commits.
#include "core/output/pending_line.h"

#include <gtest/gtest.h>

#include "core/base/starts_with.h"
#include "tests/support/convert_checks.h"

namespace quolvex::testing {
namespace {

// The comparison is anchored at the start, so a marker in front of "var = b" prevents the match,
// and an empty beginning matches any line.
TEST(SignatureTest, ComparesTheLinesBeginning) {
  EXPECT_TRUE(StartsWith("jump1 ( == b 1", "jump1 ( == b"));
  EXPECT_TRUE(StartsWith("anything", ""));
  EXPECT_TRUE(StartsWith("", ""));
  EXPECT_FALSE(StartsWith("jump", "jump1"));
  EXPECT_FALSE(StartsWith(" vg[1] var = b 1 n 1\n", "var = b"));
}

// Formats are split when they are built and copied in whole chunks: runs of
// every length around the chunk, the percent sign, directives first, last
// and side by side, missing arguments, behind a line already begun.
TEST(PendingLine, FormatsNumbersTextsAndPercent) {
  static constexpr Format kEmpty = "";
  static constexpr Format kLiteral = "$\n";
  static constexpr Format kNumber = "%d";
  static constexpr Format kSideBySide = "%d%d %s%%";
  static constexpr Format kPercentFirst = "%%= v %d n %d\n";
  // The literal runs are 15, 16 and 17 bytes long, one below, at and above a 16-byte chunk.
  static constexpr Format kAroundTheChunk =
      "fifteen bytes..%dsixteen bytes...%dseventeen bytes..%d";
  static constexpr Format kEight = "pdt_copy %d %d %d %d %d %d %d %d 0\n";
  static constexpr Format kMissing = "%d and %s";
  const struct {
    const Format& format;
    // How many of the shared arguments are passed. Extra ones are ignored; a directive without one
    // prints nothing, so "%d and %s" with one argument ends after "and ".
    std::size_t args;
    const char* line;
  } cases[] = {
      {kEmpty, 8, "head "},
      {kLiteral, 8, "head $\n"},
      {kNumber, 8, "head -2147483648"},
      {kSideBySide, 8, "head -21474836482147483647 t\xff%"},
      {kPercentFirst, 8, "head %= v -2147483648 n 2147483647\n"},
      {kAroundTheChunk, 8,
       "head fifteen bytes..-2147483648sixteen bytes...2147483647seventeen bytes..t\xff"},
      {kEight, 8, "head pdt_copy -2147483648 2147483647 t\xff 40 0 6 7 8 0\n"},
      {kMissing, 1, "head -2147483648 and "},
  };
  // The smallest int is written as a subtraction because 2147483648 does not fit an int. The
  // text's last byte is outside ASCII and must pass unchanged.
  const FormatArg args[] = {-2147483647 - 1, 2147483647, "t\xff", 40, 0, 6, 7, 8};
  static constexpr Format kHead = "head ";
  for (const auto& k : cases) {
    TextBuffer out;
    PendingLine line(out);
    line.Append(kHead);
    line.Append(k.format, args, args + k.args);
    EXPECT_EQ(line.text(), k.line);
  }
  // An empty format is still present; only a default-constructed one is not.
  static_assert(kEight.directives() == 8 && !Format().present() && kEmpty.present());
}

TEST(PendingLine, PiecesAreNeverCut) {
  TextBuffer out;
  PendingLine line(out);
  const std::string text(5000, 'x');
  static constexpr Format kLine = "%s\n";
  line.Append(kLine, {text});
  EXPECT_EQ(line.text(), text + "\n");
}

struct RewriteCase {
  const char* name;
  // The boundaries matter as much as the text, because the rewrites run after each piece and not
  // once on the whole line.
  std::initializer_list<const char*> pieces;
  const char* line;
};

// In the mid-line case the second piece completes the pattern, and the line becomes img1 "FGMI18"
// 26 with its own line feed. The last piece is then appended behind it, which explains the two
// line feeds expected. Likewise in row 2 the "X" piece lands after the rewritten text.
TEST(LineRewrites, FireOnTheLineBeginningAfterEveryAppend) {
  const RewriteCase cases[] = {
      {"calendar", {"img2 \"DAYS\"\n"}, "calendar\n"},
      {"calendar needs the closing quote", {"img2 \"DAYSX\"\n"}, "img2 \"DAYSX\"\n"},
      {"question mark", {"img1 \"?\" 5\n"}, "@\n"},
      {"fires mid-line, later pieces follow",
       {"img4 1 26 ", "4 \"FGMI18\" ", "\n"},
       "img1 \"FGMI18\" 26 \n\n"},
      {"count 10 is not count 1",
       {"img4 10 26 ", "4 \"FGMI18\" ", "\n"},
       "img4 10 26 4 \"FGMI18\" \n"},
      {"row 2",
       {"img4 2 60 ", "\"CGYK00\" 1 \"CGAY22AN\" ", "\"X\" ", "\n"},
       "img4 2 60 \"CGYK00\" \"CGAY22AN\" \n\"X\" \n"},
      {"marker in front defeats it", {" vg[3] ", "img1 \"?\" 0\n"}, " vg[3] img1 \"?\" 0\n"},
      {"any line that begins so", {"img1 \"?\"", " more"}, "@\n more"},
  };
  for (const RewriteCase& k : cases) {
    // The line stands behind committed output that the rewrites never touch.
    TextBuffer out;
    // This text would itself become "calendar" if a rewrite looked at the buffer's start instead
    // of the pending line's.
    out.append("img2 \"DAYS\"\n");
    // Built after the append, so the pending line starts behind that text.
    PendingLine line(out);
    for (const char* piece : k.pieces) {
      line.PieceBuffer().append(piece);
      // Ending the piece is what triggers the rewrites; appending to the buffer alone does not.
      line.EndPiece();
    }
    EXPECT_EQ(line.text(), k.line) << k.name;
    EXPECT_EQ(out.view(), std::string("img2 \"DAYS\"\n") + k.line) << k.name;
  }
}

TEST(PendingLine, CommitKeepsAndClearDropsTheLine) {
  TextBuffer out;
  PendingLine line(out);
  static constexpr Format kA = "a%d\n";
  static constexpr Format kB = "b\n";
  line.Append(kA, {1});
  line.Commit();
  line.Append(kB);
  EXPECT_EQ(line.text(), "b\n");
  // Drops only "b" and its line feed, as the commit moved the line's start behind "a1".
  line.Clear();
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(out.view(), "a1\n");
  // Counted in bytes: "a1" and the line feed make 3.
  EXPECT_EQ(line.committed(), 3u);
}

TEST(Commit, MarkerOnlyLineContinuesOnTheNextLine) {
  // 0x63 0x20 discards a byte and a value; a variable reference leaves its
  // marker, committed without a line feed.
  Scenario s;
  s.Bytes({0x63, 0x20, 0x07}).Var(292).Byte(0x01).Byte(0x00);
  // The marker has no line feed, so the output of 0x01 continues the same line.
  EXPECT_EQ(Convert(s).script, " vg[292] \\\nend\n");
}

// Message text is data and never a format: its "%d" and "%%" come out unchanged, without being
// filled in or halved.
TEST(Commit, PercentReachesTheOutputAsItIs) {
  Scenario s;
  s.Byte(0xfe).Str("100%d%%").Byte(0x40).Value(5).Value(3).Byte(0x00);
  EXPECT_EQ(Convert(s).script, "100%d%%\nvar %= v 5 n 3\nend\n");
}

}  // namespace
}  // namespace quolvex::testing
