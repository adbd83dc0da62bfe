// The output handed on as it is made: the program's output file gets, in
// chunks, exactly the bytes of the conversion in memory, its placeholders
// patched both in text already written and in text still held, and long
// image lines taken back from it when they are dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/platform/output_file.h"
#include "cli/platform/process_setup.h"
#include "quolvex/convert.h"
#include "tests/support/binary_runner.h"
#include "tests/support/conversion_run.h"
#include "tests/support/folder_test.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

// Passes everything on to the file and counts the calls that change
// what has been written.
class CountingFileSink final : public ScriptSink {
 public:
  explicit CountingFileSink(OutputFile& file) : file_(file) {}
  void Write(std::string_view bytes) override { file_.Write(bytes); }
  bool Rewritable() const override { return file_.Rewritable(); }
  void Overwrite(std::uint64_t offset, std::string_view bytes) override {
    ++overwrites;
    file_.Overwrite(offset, bytes);
  }
  void ReadBack(std::uint64_t offset, char* into, std::size_t size) override {
    ++readBacks;
    file_.ReadBack(offset, into, size);
  }
  void Truncate(std::uint64_t size) override {
    ++truncations;
    file_.Truncate(size);
  }
  int overwrites = 0;
  int readBacks = 0;
  int truncations = 0;

 private:
  OutputFile& file_;
};

// An image list of `count` items that repeats a name of `nameBytes` bytes;
// `written` of the items follow (all unless given).
Scenario& ImageList(Scenario& s, std::uint8_t count, std::size_t nameBytes, int written = -1) {
  s.Bytes({0x0b, 0x22, count}).Str("HD").Value(0);
  s.Byte(1).Str(std::string(nameBytes, 'N'));
  for (int k = 1; k < (written < 0 ? count : written); ++k) s.Byte(1).Str("");
  return s;
}

Scenario& Jump(Scenario& s, std::int32_t target) { return s.Byte(0x1c).Int32(target); }

// Jumps back and forward among messages and long image lines; one long
// image line is the second instruction of the block rule, which drops it.
// The first jump goes to `forwardTarget`.
Scenario Streamed(std::int32_t forwardTarget, std::int32_t* endOffset) {
  Scenario s;
  Jump(s, forwardTarget);
  const std::int32_t first = s.Here();
  s.Byte(0xfe).Str("first");
  std::int32_t back = first;
  for (int k = 0; k < 40; ++k) {
    const std::int32_t here = s.Here();
    Jump(s, back);
    back = here;
    if (k % 8 == 0) ImageList(s, 30, 40 + k);
    s.Byte(0xfe).Str("line " + std::to_string(k));
  }
  s.Bytes({0x15, '(', 0x38}).Value(1).Value(1998).Byte(')').Int32(first);  // the block rule
  ImageList(s, 50, 120);
  for (int n = 3; n <= 51; ++n) {
    if (n == 10) {
      BlockRuleCheck(s);
    } else if (n == 51) {
      Jump(s, 0);
    } else {
      s.Byte(0xfe).Str("m" + std::to_string(n));
    }
  }
  Jump(s, first);  // patched in memory unless the chunk is tiny
  s.Byte(0xfe).Str("last");
  *endOffset = s.Here();
  s.Byte(0x00);
  return s;
}

Scenario Streamed() {
  std::int32_t end = 0;
  Streamed(0, &end);
  return Streamed(end, &end);
}

using Streaming = FolderTest;

TEST_F(Streaming, TheFileGetsTheBytesOfTheConversionInMemory) {
  Scenario streamed = Streamed();
  Scenario stopped;  // an error stop inside a long image line: its 21st item is of kind 5
  ImageList(stopped, 21, 120, 20).Byte(5).Str("").Byte(0x00);
  for (Scenario* s : {&streamed, &stopped}) {
    const ConversionResult inMemory = RunConversion(s->bytes(), "scene.txt");
    ASSERT_EQ(inMemory.status, s == &streamed ? kSuccess : kRejected) << inMemory.stderrText;
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{2000}}) {
      const std::unique_ptr<OutputFile> file =
          OutputFile::Open(dir_ / "scene.dat", SystemCapabilities());
      CountingFileSink sink(*file);
      const ConversionResult end = RunConversion(s->bytes(), "scene.txt", sink, chunk);
      file->Finish();
      EXPECT_EQ(ReadFile(dir_ / "scene.dat"), inMemory.script) << "chunk " << chunk;
      EXPECT_EQ(end.status, inMemory.status);
      EXPECT_EQ(end.stderrText, inMemory.stderrText);
      // Dropped long lines are taken back from the file.
      EXPECT_GT(sink.truncations, 0) << "chunk " << chunk;
      if (s == &streamed) {
        // Of the 42 jumps only the first goes forward, beyond the text
        // handed on with it; the others' targets are decoded before their
        // lines are handed on, which are patched first.
        EXPECT_EQ(sink.overwrites, 1) << "chunk " << chunk;
      }
    }
  }
}

}  // namespace
}  // namespace quolvex::testing
