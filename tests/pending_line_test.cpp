// The pending line: pieces, the line rewrites after every append, commits.
#include "core/output/pending_line.h"

#include <gtest/gtest.h>

#include "tests/support/convert_checks.h"

namespace quolvex::testing {
namespace {

TEST(SignatureTest, ComparesTheLinesBeginning) {
  EXPECT_TRUE(StartsWith("jump1 ( == b 1", "jump1 ( == b"));
  EXPECT_TRUE(StartsWith("anything", ""));
  EXPECT_TRUE(StartsWith("", ""));
  EXPECT_FALSE(StartsWith("jump", "jump1"));
  EXPECT_FALSE(StartsWith(" vg[1] var = b 1 n 1\n", "var = b"));
}

TEST(PendingLine, FormatsNumbersTextsAndPercent) {
  TextBuffer out;
  PendingLine line(out);
  line.Append("%d|%s|%%|%d", {-2147483647 - 1, "t\xff", 0});
  EXPECT_EQ(line.text(), "-2147483648|t\xff|%|0");
}

// A format split beforehand writes what the same format parsed as it is
// appended writes: runs of every length around the chunk, the percent sign,
// directives first, last and side by side, behind a line already begun.
TEST(PendingLine, SplitFormatWritesAsTheParsedOne) {
  static constexpr const char* kFormats[] = {
      "",
      "$\n",
      "%d",
      "%d%d %s%%",
      "%%= v %d n %d\n",
      "fifteen bytes..%dsixteen bytes...%dseventeen bytes..%d",
      "pdt_copy %d %d %d %d %d %d %d %d 0\n",
      "thirty-two bytes of text, no arg\n",
  };
  const PendingLine::Arg args[] = {-7, 2147483647, "t\xff", 40, 5, 6, 7, 8};
  for (const char* format : kFormats) {
    TextBuffer split;
    TextBuffer parsed;
    PendingLine splitLine(split);
    PendingLine parsedLine(parsed);
    splitLine.Append("head ", {});
    parsedLine.Append("head ", {});
    splitLine.AppendSplit(Format(format), args, args + 8);
    parsedLine.Append(format, args, args + 8);
    EXPECT_EQ(splitLine.text(), parsedLine.text()) << format;
  }
}

TEST(PendingLine, PiecesAreNeverCut) {
  TextBuffer out;
  PendingLine line(out);
  const std::string text(5000, 'x');
  line.Append("%s\n", {text});
  EXPECT_EQ(line.text(), text + "\n");
}

struct RewriteCase {
  const char* name;
  std::initializer_list<const char*> pieces;
  const char* line;
};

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
    out.append("img2 \"DAYS\"\n");
    PendingLine line(out);
    for (const char* piece : k.pieces) line.Append(piece, {});
    EXPECT_EQ(line.text(), k.line) << k.name;
    EXPECT_EQ(out.view(), std::string("img2 \"DAYS\"\n") + k.line) << k.name;
  }
}

TEST(PendingLine, CommitKeepsAndClearDropsTheLine) {
  TextBuffer out;
  PendingLine line(out);
  line.Append("a%d\n", {1});
  line.Commit();
  line.Append("b\n", {});
  EXPECT_EQ(line.text(), "b\n");
  line.Clear();
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(out.view(), "a1\n");
  EXPECT_EQ(line.committed(), 3u);
}

TEST(Commit, MarkerOnlyLineContinuesOnTheNextLine) {
  // 0x63 0x20 discards a byte and a value; a variable reference leaves its
  // marker, committed without a line feed.
  Scenario s;
  s.Bytes({0x63, 0x20, 0x07}).Var(292).Byte(0x01).Byte(0x00);
  EXPECT_EQ(Convert(s).script, " vg[292] \\\nend\n");
}

TEST(Commit, PercentReachesTheOutputAsItIs) {
  Scenario s;
  s.Byte(0xfe).Str("100%d%%").Byte(0x40).Value(5).Value(3).Byte(0x00);
  EXPECT_EQ(Convert(s).script, "100%d%%\nvar %= v 5 n 3\nend\n");
}

}  // namespace
}  // namespace quolvex::testing
