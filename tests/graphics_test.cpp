// Image display in its five forms, animation, fade, shake, image copy and
// flash, with the image line rewrites firing on real image lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/support/instruction_checks.h"

namespace quolvex::testing {
namespace {

// `count` plain value operands 1, 2, 3 and so on.
Scenario& Values(Scenario& s, int count) {
  // The operands are numbered from 1 in the order they are appended, so an expected line such as
  // "pdt_copy 1 2 3 4 5 6 7 8 0" shows which operand landed in which place.
  for (int k = 1; k <= count; ++k) s.Value(k);
  // Returns the scenario it was given, not a copy, so a call can stand inside a chain: Values(s,
  // 13).Var(2) appends a fourteenth operand to s itself.
  return s;
}

// A marker operand prints " vg[n] " and counts as 0 wherever its value would be shown. In these
// forms it comes in front of the whole line, because the line is written only once the operands
// have been read.
TEST(Image, SingleImageForms) {
  Scenario img5;
  Values(img5.Bytes({0x0b, 0x02}).Str("EV01"), 15);
  Scenario img5Markers;
  // The markers take the first and last of the form's 15 operands: Var(1), thirteen plain values,
  // Var(2). The line shows none of the operands, yet both markers must appear, in reading order.
  img5Markers.Bytes({0x0b, 0x06}).Str("EV01").Var(1);
  Values(img5Markers, 13).Var(2);
  // The forms 0x30, 0x31 and 0x33 print no line of their own, but their operands are still read: a
  // marker given to 0x31 comes out alone.
  const Case cases[] = {
      {"img1", Scenario().Bytes({0x0b, 0x01}).Str("BG01").Value(5), "img1 \"BG01\" 5\n"},
      {"img1 by 03", Scenario().Bytes({0x0b, 0x03}).Str("BG01").Value(-5), "img1 \"BG01\" -5\n"},
      {"img1 by 05", Scenario().Bytes({0x0b, 0x05}).Str("BG01").Value(500), "img1 \"BG01\" 500\n"},
      {"img1 marker first", Scenario().Bytes({0x0b, 0x01}).Str("BG01").Var(4),
       " vg[4] img1 \"BG01\" 0\n"},
      {"img1 name converted", Scenario().Bytes({0x0b, 0x01}).Raw("\x82\xA0\"x").Byte(0).Value(1),
       "img1 \"\xB1\"x\" 1\n"},
      {"img1 name by reference", Scenario().Bytes({0x0b, 0x01, 0x40}).Var(3).Value(1),
       " vg[3] img1 \"s0\" 1\n"},
      {"img5", img5, "img5 \"EV01\"\n"},
      {"img5 by 04", Values(Scenario().Bytes({0x0b, 0x04}).Str("E"), 15), "img5 \"E\"\n"},
      {"img5 markers", img5Markers, " vg[1]  vg[2] img5 \"EV01\"\n"},
      {"img2", Scenario().Bytes({0x0b, 0x10}).Str("BG").Value(9), "img2 \"BG\"\n"},
      {"img2 marker", Scenario().Bytes({0x0b, 0x10}).Str("BG").Var(9), " vg[9] img2 \"BG\"\n"},
      {"0x30", Scenario().Bytes({0x0b, 0x30}), ""},
      {"0x31", Scenario().Bytes({0x0b, 0x31}).Value(300), ""},
      {"0x31 marker only", Scenario().Bytes({0x0b, 0x31}).Var(7), " vg[7] "},
      {"0x33", Scenario().Bytes({0x0b, 0x33}).Value(300), ""},
  };
  ExpectScripts(cases);
}

TEST(Image, RewritesOfSingleImageLines) {
  const Case cases[] = {
      {"DAYS", Scenario().Bytes({0x0b, 0x10}).Str("DAYS").Value(1), "calendar\n"},
      {"DAYSX", Scenario().Bytes({0x0b, 0x10}).Str("DAYSX").Value(1), "img2 \"DAYSX\"\n"},
      {"DAYS behind a marker", Scenario().Bytes({0x0b, 0x10}).Str("DAYS").Var(1),
       " vg[1] img2 \"DAYS\"\n"},
      {"?", Scenario().Bytes({0x0b, 0x01}).Str("?").Value(12), "@\n"},
      {"? by 05", Scenario().Bytes({0x0b, 0x05}).Str("?").Value(0), "@\n"},
      {"? behind a marker", Scenario().Bytes({0x0b, 0x01}).Str("?").Var(2),
       " vg[2] img1 \"?\" 0\n"},
      {"?? is not ?", Scenario().Bytes({0x0b, 0x01}).Str("??").Value(1), "img1 \"??\" 1\n"},
  };
  ExpectScripts(cases);
}

// An item with an empty text takes the last name that was not empty, starting from the header's.
// Kinds 1, 3 and 4 print their number before the name and kind 2 does not; the item count is never
// printed for img3.
TEST(Image, Img3ItemKindsAndRepeatedNames) {
  Scenario kinds;
  kinds.Bytes({0x0b, 0x22, 6}).Str("HD").Value(0);
  kinds.Byte(1).Str("");            // prints the header's name
  kinds.Byte(2).Str("A").Value(7);  // name, then its value
  kinds.Byte(3).Str("");            // repeats A
  // Kind 3 carries six operands and prints none of them, so the line goes from 3 "A" straight to
  // the next item.
  Values(kinds, 6);
  kinds.Byte(4).Str("B");
  Values(kinds, 6).Value(42);                     // prints the seventh
  kinds.Byte(2).Str("").Value(-3);                // repeats B
  kinds.Byte(1).Raw("\x81\x79\x81\x7A").Byte(0);  // converts to nothing: repeats B
  Scenario markers;
  // The 0x40 makes the header's text a reference, so Var(1) supplies the text and Var(2) the
  // header value. Both are read before "img3 " is written and their markers precede it, while item
  // markers fall inside the line.
  markers.Bytes({0x0b, 0x22, 2, 0x40}).Var(1).Var(2);  // header text and value
  markers.Byte(2).Str("A").Var(3);
  markers.Byte(4).Str("").Var(4);
  // With Var(4) before them, these make the seven operands of kind 4. The seventh is the one
  // printed, so Var(5) leaves both its marker and a 0 after the name.
  Values(markers, 5).Var(5);
  const Case cases[] = {
      {"count 0", Scenario().Bytes({0x0b, 0x22, 0}).Str("HD").Value(0), "img3 \n"},
      {"every kind", kinds, "img3 1 \"HD\" \"A\" 7 3 \"A\" 4 \"B\" 42 \"B\" -3 1 \"B\" \n"},
      {"markers where they are read", markers,
       " vg[1]  vg[2] img3  vg[3] \"A\" 0  vg[4]  vg[5] 4 \"A\" 0 \n"},
  };
  ExpectScripts(cases);
}

// Unlike img3, the header has two values and no text, and the line shows the item count and the
// second value. Kind 1 prints no number here, and kind 4 does not print its seventh operand.
TEST(Image, Img4ItemKindsAndRepeatedNames) {
  Scenario kinds;
  kinds.Bytes({0x0b, 0x24, 4}).Value(0).Value(9);
  kinds.Byte(1).Str("N1");
  kinds.Byte(2).Str("").Value(3);  // its value is not printed
  kinds.Byte(3).Str("N3");
  Values(kinds, 6);
  kinds.Byte(4).Str("");
  Values(kinds, 7);
  Scenario markers;
  markers.Bytes({0x0b, 0x24, 2}).Var(1).Var(2);
  markers.Byte(2).Str("A").Var(3);
  markers.Byte(3).Str("B").Var(4);
  Values(markers, 5);
  const Case cases[] = {
      {"count 0", Scenario().Bytes({0x0b, 0x24, 0}).Value(1).Value(26), "img4 0 26 \n"},
      {"every kind", kinds, "img4 4 9 \"N1\" \"N1\" 3 \"N3\" 4 \"N3\" \n"},
      {"markers where they are read", markers,
       " vg[1]  vg[2] img4 2 0  vg[3] \"A\"  vg[4] 3 \"B\" \n"},
      {"count 255 prints as 255",
       [] {
         Scenario s;
         s.Bytes({0x0b, 0x24, 255}).Value(0).Value(1);
         // No item has a text and the img4 header offers none, so the name stays empty and each of
         // the 255 items prints as "". The count byte must be taken as unsigned: as a signed byte,
         // 255 would be -1.
         for (int k = 0; k < 255; ++k) s.Byte(1).Str("");
         return s;
       }(),
       [] {
         std::string line = "img4 255 1 ";
         for (int k = 0; k < 255; ++k) line += "\"\" ";
         return line + "\n";
       }()},
  };
  ExpectScripts(cases);
}

TEST(Image, EveryImageInstructionStartsWithoutAName) {
  // An img4 whose first item has an empty text prints an empty name, whatever
  // an earlier image instruction named.
  Scenario s;
  s.Bytes({0x0b, 0x01}).Str("OLD").Value(1);
  s.Bytes({0x0b, 0x22, 0}).Str("HEAD").Value(0);
  // The first item comes before any name in this instruction, so OLD or HEAD in its place would
  // mean that a name had outlived its own instruction.
  s.Bytes({0x0b, 0x24, 2}).Value(0).Value(5).Byte(1).Str("").Byte(1).Str("NEW");
  EXPECT_EQ(ScriptOf(s), "img1 \"OLD\" 1\nimg3 \nimg4 2 5 \"\" \"NEW\" \n\\\nend\n");
}

TEST(Image, Img4Rewrites) {
  // Takes the scenario by value and returns an extended copy; the caller's own object is
  // unchanged, which is why the loop below assigns the result back.
  auto fgmi18 = [](Scenario s) {
    s.Byte(4).Str("FGMI18");
    return Values(s, 7);
  };
  Scenario count10;
  // A count of 10 begins with the same digit as the count of 1 that is rewritten, so a match on
  // "img4 1" without the following space would wrongly fire here.
  count10.Bytes({0x0b, 0x24, 10}).Value(0).Value(26);
  for (int k = 0; k < 10; ++k) count10 = fgmi18(count10);
  std::string count10Line = "img4 10 26 ";
  for (int k = 0; k < 10; ++k) count10Line += "4 \"FGMI18\" ";
  Scenario itemMarker;
  // The marker is the first of the item's seven operands and is printed between the header and the
  // item's name, which keeps the rewrite from firing.
  itemMarker.Bytes({0x0b, 0x24, 1}).Value(0).Value(26).Byte(4).Str("FGMI18").Var(2);
  Values(itemMarker, 6);
  // In the last case one name contains quotes and a 1, so a single item prints the whole
  // signature. The 1 is dropped and a line feed added, which leaves "Z" on a line of its own.
  const Case cases[] = {
      // The item's piece turns the line into an img1 line; the closing line
      // feed lands after it.
      {"FGMI18", fgmi18(Scenario().Bytes({0x0b, 0x24, 1}).Value(0).Value(26)),
       "img1 \"FGMI18\" 26 \n\n"},
      {"FGMI18 behind a header marker", fgmi18(Scenario().Bytes({0x0b, 0x24, 1}).Var(1).Value(26)),
       " vg[1] img4 1 26 4 \"FGMI18\" \n"},
      {"FGMI18 behind an item marker", itemMarker, "img4 1 26  vg[2] 4 \"FGMI18\" \n"},
      {"FGMI18 of kind 3",
       [] {
         Scenario s;
         s.Bytes({0x0b, 0x24, 1}).Value(0).Value(26).Byte(3).Str("FGMI18");
         return Values(s, 6);
       }(),
       "img4 1 26 3 \"FGMI18\" \n"},
      {"count 10", count10, count10Line + "\n"},
      {"CGYK00 and CGAY22AN from their own pieces",
       Scenario()
           .Bytes({0x0b, 0x24, 2})
           .Value(0)
           .Value(60)
           .Byte(1)
           .Str("CGYK00")
           .Byte(2)
           .Str("CGAY22AN")
           .Value(1),
       "img4 2 60 \"CGYK00\" \"CGAY22AN\" \n"},
      {"a name that carries row 2's signature",
       Scenario()
           .Bytes({0x0b, 0x24, 2})
           .Value(0)
           .Value(60)
           .Byte(1)
           .Str("CGYK00\" 1 \"CGAY22AN")
           .Byte(1)
           .Str("Z"),
       "img4 2 60 \"CGYK00\" \"CGAY22AN\" \n\"Z\" \n"},
  };
  ExpectScripts(cases);
}

TEST(Animation, FadeShakeCopyAndFlash) {
  Scenario copy;
  // The instruction has eight operands; the ninth number on the pdt_copy line is a 0 that no
  // operand supplies.
  Values(copy.Bytes({0x67, 0x01}), 8);
  Scenario copyMarker;
  copyMarker.Bytes({0x67, 0x01})
      .Value(1)
      .Value(2)
      .Var(30)
      .Value(4)
      .Value(5)
      .Value(6)
      .Value(7)
      .Value(-8);
  const Case cases[] = {
      {"anime_play", Scenario().Bytes({0x0c, 0x10}).Str("AN01").Value(3),
       "anime_play \"AN01\" 3\n"},
      {"anime_play marker", Scenario().Bytes({0x0c, 0x10}).Str("AN01").Var(3),
       " vg[3] anime_play \"AN01\" 0\n"},
      {"0c 21", Scenario().Bytes({0x0c, 0x21}), ""},
      {"fade", Scenario().Bytes({0x13, 0x01}).Value(30), "fade 30\n"},
      {"fade marker", Scenario().Bytes({0x13, 0x01}).Var(30), " vg[30] fade 0\n"},
      {"shake", Scenario().Bytes({0x17, 0x01}).Value(2), "shake 2\n"},
      {"shake marker", Scenario().Bytes({0x17, 0x01}).Var(2), " vg[2] shake 0\n"},
      {"64 15", Values(Scenario().Bytes({0x64, 0x15}), 9), ""},
      {"64 15 markers", Values(Scenario().Bytes({0x64, 0x15}), 8).Var(9), " vg[9] "},
      {"65", Scenario().Byte(0x65), ""},
      {"pdt_copy", copy, "pdt_copy 1 2 3 4 5 6 7 8 0\n"},
      {"pdt_copy marker", copyMarker, " vg[30] pdt_copy 1 2 0 4 5 6 7 -8 0\n"},
      {"67 02", Values(Scenario().Bytes({0x67, 0x02}), 9), ""},
      {"67 11", Values(Scenario().Bytes({0x67, 0x11}), 2), ""},
      {"flash", Values(Scenario().Bytes({0x68, 0x01}), 4), "flash\n"},
      {"flash marker", Values(Scenario().Bytes({0x68, 0x01}), 3).Var(1), " vg[1] flash\n"},
  };
  ExpectScripts(cases);
}

// 0x65 is not listed because it has no sub-opcode: its case above is that single byte.
TEST(Graphics, UnacceptedSubOpcodesStop) {
  ExpectOnlySubOpcodes(0x0b,
                       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x10, 0x22, 0x24, 0x30, 0x31, 0x33});
  ExpectOnlySubOpcodes(0x0c, {0x10, 0x21});
  ExpectOnlySubOpcodes(0x13, {0x01});
  ExpectOnlySubOpcodes(0x17, {0x01});
  ExpectOnlySubOpcodes(0x64, {0x15});
  ExpectOnlySubOpcodes(0x67, {0x01, 0x02, 0x11});
  ExpectOnlySubOpcodes(0x68, {0x01});
}

TEST(Image, UnknownItemKindsStopAfterTheItemsText) {
  for (int kind = 0; kind < 256; ++kind) {
    // Kinds 1 to 4 are the valid ones, which leaves 252 byte values, each tried in both img3 and
    // img4.
    if (kind >= 1 && kind <= 4) continue;
    char reason[32];
    std::snprintf(reason, sizeof reason, "image item of kind %d", kind);
    for (std::uint8_t sub : {0x22, 0x24}) {
      Scenario s;
      // Of the three items, the first is valid and the second has the unknown kind. The third is
      // well formed too, so the stop can only come from the kind.
      s.Bytes({0x0b, sub, 3});
      // The two headers differ: 0x22 has a text and one value, 0x24 has two values and no text.
      if (sub == 0x22) s.Str("HD");
      s.Value(0);
      if (sub == 0x24) s.Value(1);
      s.Byte(1).Str("A").Byte(static_cast<std::uint8_t>(kind)).Str("B").Byte(1).Str("C");
      ExpectErrorStop(s, reason, reason);
    }
  }
  // The text is read before the kind is judged: a text that runs off the
  // image is the reason given.
  Scenario s;
  // The leading 0x03 sits at 0x63, where the code starts, so the image instruction begins at 0x64.
  // The error reports that offset, not the one where the unterminated text begins.
  s.Byte(0x03).Bytes({0x0b, 0x24, 1}).Value(0).Value(1).Byte(5).Raw("x");
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kRejected);
  // The line from the instruction before the stop is kept, and nothing of the unfinished img4 line
  // reaches the script.
  EXPECT_EQ(r.script, "\\\n");
  EXPECT_EQ(
      r.stderrText,
      "quolvex: scene.txt: error at offset 0x00000064: a string runs to the end of the scenario "
      "without its 0x00\n");
}

}  // namespace
}  // namespace quolvex::testing
