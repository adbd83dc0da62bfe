// Handing the output on: placeholder patches in text already in the sink,
// gathered into stretches, and the listing's cutting of the output into
// rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/output/address_map.h"
#include "core/output/row_cutter.h"
#include "core/output/sink_patches.h"
#include "core/output/text_buffer.h"
#include "quolvex/convert.h"

namespace quolvex::testing {
namespace {

// Counts the calls that change or read back what has been written.
class CountingSink final : public ScriptSink {
 public:
  explicit CountingSink(std::string script) { inner_.script() = std::move(script); }
  void Write(std::string_view bytes) override { inner_.Write(bytes); }
  bool Rewritable() const override { return true; }
  void Overwrite(std::uint64_t offset, std::string_view bytes) override {
    ++overwrites;
    overwritten += bytes.size();
    inner_.Overwrite(offset, bytes);
  }
  void ReadBack(std::uint64_t offset, char* into, std::size_t size) override {
    ++readBacks;
    inner_.ReadBack(offset, into, size);
  }
  void Truncate(std::uint64_t size) override { inner_.Truncate(size); }
  const std::string& script() { return inner_.script(); }

  int overwrites = 0;
  int readBacks = 0;
  std::size_t overwritten = 0;

 private:
  StringSink inner_;
};

TEST(SinkPatches, CloseOnesShareAStretchFarOnesGoAlone) {
  const struct {
    const char* name;
    std::vector<std::uint64_t> offsets;
    int overwrites;
    int readBacks;
  } cases[] = {
      {"one", {100}, 1, 0},
      {"two close ones", {0, 20}, 2, 0},
      {"three close ones", {0, 20, 40}, 1, 1},
      {"three, the last too far", {0, 20, 40000}, 3, 0},
      {"two stretches", {0, 9, 18, 200000, 200009, 200018}, 2, 2},
      {"beyond a stretch's length", {0, 30000, 60000, 90000, 1050000, 1080000, 1110000}, 2, 2},
  };
  for (const auto& k : cases) {
    std::string expected(1200000, '.');
    CountingSink sink(expected);
    TextBuffer scratch;
    SinkPatches patches(sink, scratch);
    for (const std::uint64_t offset : k.offsets) {
      patches.Add(offset, "01234567");
      expected.replace(offset, 8, "01234567");
    }
    patches.Flush();
    EXPECT_TRUE(sink.script() == expected) << k.name;
    EXPECT_EQ(sink.overwrites, k.overwrites) << k.name;
    EXPECT_EQ(sink.readBacks, k.readBacks) << k.name;
  }
}

TEST(SinkPatches, AFullGroupIsWrittenAndTheNextBegins) {
  std::string expected(20000, '.');
  CountingSink sink(expected);
  TextBuffer scratch;
  SinkPatches patches(sink, scratch);
  for (std::uint64_t offset = 0; offset + 8 <= expected.size(); offset += 9) {
    patches.Add(offset, "abcdefgh");
    expected.replace(offset, 8, "abcdefgh");
  }
  patches.Flush();
  EXPECT_TRUE(sink.script() == expected);
  EXPECT_EQ(sink.readBacks, 3);  // 2,222 patches: 1,024 a group
}

// The rows as text: "offset:output:opcode=text;" for each.
class PrintedRows final : public ListingSink {
 public:
  void BeginRow(std::int32_t imageOffset, std::uint32_t outputOffset,
                std::uint8_t opcode) override {
    printed += std::to_string(imageOffset) + ":" + std::to_string(outputOffset) + ":" +
               std::to_string(opcode) + "=";
  }
  void RowText(std::string_view piece) override { printed.append(piece); }
  void EndRow() override { printed += ";"; }
  std::string printed;
};

TEST(RowCutter, CutsAtTheFirstPassOffsetsAndDropsWhatIsTakenBack) {
  constexpr std::uint32_t kSaturated = 0xFFFFFFFF;
  AddressMap entries(100);
  entries.RecordInstruction(0, 0);
  entries.RecordInstruction(1, 5);
  entries.RecordInstruction(2, 8);  // a line dropped after it was handed on
  entries.RecordInstruction(3, 8);
  entries.RecordInstruction(4, kSaturated);
  entries.RecordInstruction(5, kSaturated);  // the opcode beyond the image: never read
  PrintedRows rows;
  RowCutter cutter(entries, 12, rows);
  ASSERT_TRUE(cutter.BeginRow(0, 0xfe));
  cutter.Write("ab");
  cutter.Write("cde");
  ASSERT_TRUE(cutter.BeginRow(1, 0x01));
  cutter.Write("fgh");
  ASSERT_TRUE(cutter.BeginRow(2, 0x0b));
  cutter.Write("dropped");
  cutter.Truncate(8);
  ASSERT_TRUE(cutter.BeginRow(3, 0x1c));
  cutter.Write("ijkl");
  ASSERT_TRUE(cutter.BeginRow(4, 0x00));
  cutter.Write("beyond");
  EXPECT_FALSE(cutter.BeginRow(7, 0x00));  // no such instruction in the first pass
  cutter.EndRow();
  // The text before an offset past 4 GiB runs to the end of the script, and
  // the saturated one has none.
  EXPECT_EQ(rows.printed, "0:0:254=abcde;1:5:1=fgh;2:8:11=;3:8:28=ijkl;4:4294967295:0=;");
}

}  // namespace
}  // namespace quolvex::testing
