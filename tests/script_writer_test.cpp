// The script writer's pieces: the jump fix-ups on their own (early
// patching, the fix-up pass around the hand-off, the early patches turned
// back after a stop), placeholder patches in text already in the sink,
// gathered into stretches, and the listing's cutting of the output into
// rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/stops.h"
#include "core/output/address_map.h"
#include "core/output/jump_fixups.h"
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

// Commits a jump line "j xxxxxxxx\n" to `target` at the end of `text`,
// which holds the output from `textStart`.
void CommitJumpLine(JumpFixups& fixups, TextBuffer& text, std::uint64_t textStart,
                    std::int32_t target) {
  fixups.AddPending(target);
  text.append("j ");
  const std::uint64_t placeholder = textStart + text.size();
  text.append(kJumpPlaceholder);
  fixups.CommitPending(placeholder);
}

// Four jump lines, handed on in two chunks of two, patched early as far as
// their targets are known when each chunk goes: the first chunk's to 0
// only, the second's to 10 too. Then a fifth line, to 0, in memory.
struct TwoChunks {
  explicit TwoChunks(std::int32_t thirdTarget) {
    addresses.RecordInstruction(0, 0);
    TextBuffer chunk;
    CommitJumpLine(fixups, chunk, 0, 10);  // 10 is not decoded yet
    CommitJumpLine(fixups, chunk, 0, 0);
    fixups.PatchEarly(addresses, chunk, 0, chunk.size());
    sink.Write(chunk.view());
    addresses.RecordInstruction(10, 12);
    chunk.clear();
    CommitJumpLine(fixups, chunk, 22, thirdTarget);
    CommitJumpLine(fixups, chunk, 22, 10);
    fixups.PatchEarly(addresses, chunk, 22, chunk.size());
    sink.Write(chunk.view());
    CommitJumpLine(fixups, memory, 44, 0);
  }

  AddressMap addresses{100};
  JumpFixups fixups{100, true};
  StringSink sink;
  TextBuffer memory;
};

TEST(JumpFixups, PatchesEarlyWhatIsKnownAndTurnsItBackAfterAStop) {
  TwoChunks run(0);
  EXPECT_EQ(run.sink.script(), "j xxxxxxxx\nj 00000000\nj 00000000\nj 00000012\n");
  // The fifth line's jump is patched as its text goes; the pending line's
  // is not committed, so nothing patches it.
  run.fixups.AddPending(0);
  run.memory.append("j xxxxxxxx\n");
  run.fixups.PatchEarly(run.addresses, run.memory, 44, run.memory.size());
  EXPECT_EQ(run.memory.view(), "j 00000000\nj xxxxxxxx\n");
  run.fixups.DiscardPending();
  run.memory.Truncate(11);
  EXPECT_EQ(run.fixups.jumps().size(), 5u);
  run.sink.Write(run.memory.view());

  run.fixups.StopPatchingEarly();
  TextBuffer last;
  CommitJumpLine(run.fixups, last, 55, 0);
  run.fixups.PatchEarly(run.addresses, last, 55, last.size());
  EXPECT_EQ(last.view(), "j xxxxxxxx\n");
  run.sink.Write(last.view());
  TextBuffer scratch;
  SinkPatches patches(run.sink, scratch);
  run.fixups.TurnBackEarlyPatches(patches);
  EXPECT_EQ(run.sink.script(),
            "j xxxxxxxx\nj xxxxxxxx\nj xxxxxxxx\nj xxxxxxxx\nj xxxxxxxx\nj xxxxxxxx\n");
}

TEST(JumpFixups, TheFixUpPassPatchesUpToTheFirstTargetItCannotWrite) {
  const struct {
    const char* name;
    std::int32_t thirdTarget;
    std::size_t patched;
    const char* script;
  } cases[] = {
      {"every target found", 10, 5, "j 00000012\nj 00000000\nj 00000012\nj 00000012\nj 00000000\n"},
      // The jumps after the stop keep, or get back, their placeholder.
      {"the third target is no instruction start", 5, 2,
       "j 00000012\nj 00000000\nj xxxxxxxx\nj xxxxxxxx\nj xxxxxxxx\n"},
  };
  for (const auto& k : cases) {
    TwoChunks run(k.thirdTarget);
    run.fixups.StopPatchingEarly();
    run.fixups.FindTargets(run.addresses);
    EXPECT_EQ(run.fixups.patched(), k.patched) << k.name;
    run.fixups.PatchInMemory(run.memory, 44);
    run.sink.Write(run.memory.view());
    TextBuffer scratch;
    SinkPatches patches(run.sink, scratch);
    run.fixups.PatchInSink(patches, 44);
    EXPECT_EQ(run.sink.script(), k.script) << k.name;
    if (k.patched == 5) {
      EXPECT_NO_THROW(run.fixups.AssertAllFound(run.addresses));
      continue;
    }
    try {
      run.fixups.AssertAllFound(run.addresses);
      ADD_FAILURE() << k.name << ": no assertion";
    } catch (const AssertionStop& stop) {
      EXPECT_TRUE(stop.inFixUp) << k.name;
      EXPECT_EQ(stop.jumpTarget, 5) << k.name;
      EXPECT_STREQ(stop.expression, "j < adrCnt") << k.name;
    }
  }
}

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
