// Feeds arbitrary bytes to the converter as a scenario image and aborts on
// any outcome that no input may produce. The sanitizers catch reads outside
// the image; the checks below catch wrong endings and stale placeholders.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quolvex/convert.h"
#include "tests/support/fixup_oracle.h"

namespace {

using quolvex::ConvertedScript;
using quolvex::Outcome;

const char* EndingName(Outcome::Ending ending) {
  switch (ending) {
    case Outcome::Ending::kConverted:
      return "converted";
    case Outcome::Ending::kErrorStop:
      return "error stop";
    case Outcome::Ending::kAssertionStop:
      return "assertion stop";
    case Outcome::Ending::kOutOfMemory:
      return "out of memory";
  }
  return "no ending";
}

[[noreturn]] void Violation(const char* what, const ConvertedScript& r) {
  std::fprintf(stderr, "invariant violated: %s\n%s at 0x%x: %s%s\n", what,
               EndingName(r.outcome.ending), static_cast<unsigned>(r.outcome.offset),
               r.outcome.reason.c_str(),
               r.outcome.expression != nullptr ? r.outcome.expression : "");
  std::abort();
}

void Require(bool holds, const char* what, const ConvertedScript& r) {
  if (!holds) Violation(what, r);
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
  return a.ending == b.ending && a.offset == b.offset && a.reason == b.reason &&
         a.expression == b.expression && a.line == b.line && a.inFixUp == b.inFixUp &&
         a.jumpTarget == b.jumpTarget;
}

// The rows of a listing: each text must begin where the ones before it end.
class JoinedRows final : public quolvex::ListingSink {
 public:
  void BeginRow(std::int32_t, std::uint32_t outputOffset, std::uint8_t) override {
    rowOffset = outputOffset;
    rowStarted = false;
  }
  void RowText(std::string_view piece) override {
    if (!rowStarted && !piece.empty() && rowOffset != joined.size()) misplaced = true;
    rowStarted = rowStarted || !piece.empty();
    joined.append(piece);
  }
  void EndRow() override {}

  std::string joined;
  std::uint32_t rowOffset = 0;
  bool rowStarted = false;
  bool misplaced = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ConvertedScript r = quolvex::ConvertScenario(bytes);
  switch (r.outcome.ending) {
    case Outcome::Ending::kConverted:
      if (const char* violation = quolvex::testing::FixupViolation(bytes, r.script)) {
        Violation(violation, r);
      }
      break;
    case Outcome::Ending::kErrorStop:
      Require(!r.outcome.reason.empty(), "an error stop gives no reason", r);
      break;
    case Outcome::Ending::kAssertionStop:
      Require(r.outcome.expression != nullptr && r.outcome.line > 0,
              "an assertion stop names no check", r);
      break;
    case Outcome::Ending::kOutOfMemory:
      break;
    default:
      Violation("an ending that does not exist", r);
  }
  // Streamed, as the program does it, the script is the same: in one-byte
  // chunks (patches both in text handed on and in text held, long image
  // lines handed on before they are committed), and into a sink that cannot
  // be rewritten and gets it whole at the end.
  for (const bool rewritable : {true, false}) {
    quolvex::StringSink sink(rewritable);
    quolvex::ConversionSettings settings;
    settings.chunkBytes = 1;
    const Outcome streamed = quolvex::ConvertScenario(bytes, sink, settings);
    Require(sink.script() == r.script && SameOutcome(streamed, r.outcome),
            "the streamed conversion differs", r);
  }
  // Read through a window of the least size, handed out a few bytes at a
  // time, the image converts the same: every refill and every text that
  // outgrows the window is exercised.
  {
    quolvex::MemorySource source(bytes, 7);
    quolvex::StringSink sink;
    quolvex::ConversionSettings settings;
    settings.windowBytes = 64;
    const Outcome windowed = quolvex::ConvertScenario(source, sink, settings);
    Require(sink.script() == r.script && SameOutcome(windowed, r.outcome),
            "the conversion through a window differs", r);
  }
  // The listing is the same conversion, and its texts, each beginning where
  // the ones before it end, make up the output script.
  {
    quolvex::MemorySource first(bytes, 7);
    quolvex::MemorySource second(bytes, 7);
    JoinedRows rows;
    quolvex::ConversionSettings settings;
    settings.windowBytes = 64;
    const Outcome listed = quolvex::ListScenario(first, second, rows, settings);
    Require(SameOutcome(listed, r.outcome), "the conversion that lists differs", r);
    Require(!rows.misplaced, "a listed text does not begin where the ones before it end", r);
    Require(rows.joined == r.script, "the listed texts do not make up the output script", r);
  }
  return 0;
}
