// The image read through a window: whatever the window's size and however
// the source hands the bytes out, a conversion gives exactly what it gives
// with the whole image in memory, damaged scenarios included.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "quolvex/convert.h"
#include "tests/support/conversion_run.h"
#include "tests/support/binary_runner.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

struct Streamed {
  std::string script;
  ConversionResult end;
};

Streamed ConvertStreamed(ScenarioSource& source, std::size_t windowBytes) {
  Streamed s;
  StringSink sink;
  ConversionSettings settings;
  settings.windowBytes = windowBytes;
  s.end = Reported(ConvertScenario(source, sink, settings), "scene.txt");
  s.script = std::move(sink.script());
  return s;
}

void ExpectSameAsInMemory(const std::string& image, const Streamed& s, const std::string& what) {
  const ConversionResult whole = RunConversion(image, "scene.txt");
  EXPECT_EQ(s.script, whole.script) << what;
  EXPECT_EQ(s.end.stderrText, whole.stderrText) << what;
  EXPECT_EQ(s.end.status, whole.status) << what;
}

// A message of `length` bytes of hiragana and placeholders, so that a
// window boundary inside it changes the conversion if it is mishandled.
std::string LongText(std::size_t length) {
  std::string text;
  while (text.size() + 4 <= length) text += text.size() % 24 == 0 ? "\x81\x96\x82\x60" : "\x82\xA0";
  return text;
}

// Scenarios whose reads cross window boundaries in every way: texts longer
// than the window, a code start before the header word and one far beyond
// the first window, and endings inside an instruction and inside a text.
std::vector<std::pair<std::string, std::string>> Scenarios() {
  std::vector<std::pair<std::string, std::string>> all;
  all.emplace_back("sample",
                   ReadFile(std::filesystem::path(QUOLVEX_SOURCE_DIR) / "samples" / "demo.txt"));
  Scenario mixed;
  for (int k = 0; k < 40; ++k) {
    mixed.Byte(0xfe).Str(LongText(static_cast<std::size_t>(k * 7)));
    mixed.Bytes({0x19, 0x01}).Value(k * 1000);
    mixed.Byte(0x0e).Byte(0x01).Str("BGM01");
    if (k % 9 == 0) mixed.Byte(0x1c).Int32(0);
  }
  mixed.Byte(0xfe).Str(LongText(5000)).Byte(0x00);
  all.emplace_back("mixed", mixed.bytes());
  all.emplace_back("cut inside a text", mixed.bytes().substr(0, mixed.size() - 100));
  all.emplace_back("cut inside an instruction", mixed.bytes().substr(0, mixed.size() - 5003));
  Scenario far(2000);  // the code starts at 8099
  far.Byte(0xfe).Str(LongText(300)).Byte(0x00);
  all.emplace_back("code start beyond the first window", far.bytes());
  std::string early(40, '\0');
  early[24] = '\xE8';  // 4 * 0x3FFFFFE8 + 99 wraps round to 3
  early[25] = '\xFF';
  early[26] = '\xFF';
  early[27] = '\x3F';
  early[3] = '\x01';  // a message break at offset 3, then the end at 4
  all.emplace_back("code start before the header word", early);
  all.emplace_back("no header", std::string(20, '\0'));
  return all;
}

TEST(ImageWindow, ConvertsAsTheWholeImageDoes) {
  for (const auto& [name, image] : Scenarios()) {
    for (const std::size_t window :
         {std::size_t{0}, std::size_t{64}, std::size_t{65}, std::size_t{1000}, kInputWindowBytes}) {
      for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
        MemorySource source(image, piece);
        ExpectSameAsInMemory(
            image, ConvertStreamed(source, window),
            name + ", window " + std::to_string(window) + ", pieces of " + std::to_string(piece));
      }
    }
  }
}

// Counts the reads, and fails the run once there are too many.
class CountingSource final : public ScenarioSource {
 public:
  CountingSource(std::string_view bytes, int mostReads) : bytes_(bytes), mostReads_(mostReads) {}
  std::int64_t Size() const override { return bytes_.Size(); }
  std::size_t Read(std::uint8_t* into, std::size_t count) override {
    if (++reads_ > mostReads_) throw std::runtime_error("too many reads");
    return bytes_.Read(into, count);
  }
  int reads() const { return reads_; }

 private:
  MemorySource bytes_;
  int mostReads_;
  int reads_ = 0;
};

// Refills read more as the run goes on, and the window grows geometrically
// for a text longer than it, wherever the text lies: a text read a byte
// more at a time would be converted again for every byte. The output, in
// chunks that grow too, is the same.
TEST(ImageWindow, ALongTextTakesFewReads) {
  for (const std::size_t filler : {std::size_t{0}, std::size_t{300000}, std::size_t{5000000}}) {
    Scenario s;
    for (std::size_t k = 0; k < filler; ++k) s.Byte(0x01);
    s.Byte(0xfe).Str(LongText(3000000)).Byte(0x00);
    CountingSource source(s.bytes(), 200);
    const Streamed streamed = ConvertStreamed(source, kInputWindowBytes);
    ExpectSameAsInMemory(s.bytes(), streamed, "after " + std::to_string(filler) + " bytes");
    EXPECT_EQ(streamed.end.status, kSuccess) << filler;
    EXPECT_LT(source.reads(), 50) << filler;
  }
}

// Claims more bytes than it has, like a file that lost some after it was
// measured: the scenario ends where the bytes do.
class ShortSource final : public ScenarioSource {
 public:
  ShortSource(std::string_view bytes, std::int64_t claimed) : bytes_(bytes), claimed_(claimed) {}
  std::int64_t Size() const override { return claimed_; }
  std::size_t Read(std::uint8_t* into, std::size_t count) override {
    return bytes_.Read(into, count);
  }

 private:
  MemorySource bytes_;
  std::int64_t claimed_;
};

TEST(ImageWindow, ASourceThatEndsEarlyEndsTheScenarioThere) {
  Scenario s;
  s.Byte(0xfe).Str(LongText(500)).Bytes({0x19, 0x01}).Value(3000).Byte(0x00);
  for (const std::size_t cut : {s.size() - 1, s.size() - 3, s.size() - 200}) {
    const std::string given = s.bytes().substr(0, cut);
    ShortSource source(given, static_cast<std::int64_t>(s.size()));
    const Streamed streamed = ConvertStreamed(source, 64);
    ExpectSameAsInMemory(given, streamed, "cut at " + std::to_string(cut));
    EXPECT_EQ(streamed.end.status, kRejected);
  }
}

class FailingSource final : public ScenarioSource {
 public:
  std::int64_t Size() const override { return 1 << 20; }
  std::size_t Read(std::uint8_t*, std::size_t) override { throw std::runtime_error("read failed"); }
};

TEST(ImageWindow, WhatTheSourceThrowsPassesThrough) {
  FailingSource source;
  StringSink sink;
  EXPECT_THROW(ConvertScenario(source, sink), std::runtime_error);
}

}  // namespace
}  // namespace quolvex::testing
