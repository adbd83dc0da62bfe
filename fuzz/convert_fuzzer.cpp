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

#include "core/convert.h"
#include "core/listing.h"
#include "tests/support/fixup_oracle.h"
#include "tests/support/text_checks.h"

namespace {

using quolvex::ConversionResult;
using quolvex::testing::EndsWith;
using quolvex::testing::StartsWith;

constexpr std::string_view kBanner = "quolvex ... fuzz.txt\n";
constexpr std::string_view kErrorLine = "Error\n";

[[noreturn]] void Violation(const char* what, const ConversionResult& r) {
  std::fprintf(stderr, "invariant violated: %s\nstatus %d\nstdout: %s\nstderr: %s\n", what,
               r.status, r.stdoutText.c_str(), r.stderrText.c_str());
  std::abort();
}

void Require(bool holds, const char* what, const ConversionResult& r) {
  if (!holds) Violation(what, r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ConversionResult r = quolvex::ConvertScenario(bytes, "fuzz.txt");
  Require(StartsWith(r.stdoutText, kBanner), "standard output does not begin with the banner", r);
  switch (r.status) {
    case quolvex::kSuccess:
      Require(r.stdoutText == kBanner, "a successful run printed more than the banner", r);
      Require(r.stderrText.empty(), "a successful run wrote to standard error", r);
      if (const char* violation = quolvex::testing::FixupViolation(bytes, r.script)) {
        Violation(violation, r);
      }
      break;
    case quolvex::kRejected:
      Require(EndsWith(r.stdoutText, kErrorLine) &&
                  r.stdoutText.size() == kBanner.size() + kErrorLine.size(),
              "an error stop does not end with \"Error\\n\" after the banner", r);
      Require(StartsWith(r.stderrText, "quolvex: fuzz.txt: error at offset 0x"),
              "an error stop gives no reason", r);
      break;
    case quolvex::kAssertionFailed:
      Require(r.stdoutText == kBanner, "an assertion stop printed more than the banner", r);
      Require(StartsWith(r.stderrText, "Assertion failed: "), "an assertion stop reports nothing",
              r);
      break;
    default:
      Violation("exit status other than 0, 1 and 3", r);
  }
  // Streamed, as the program does it, the script is the same: in one-byte
  // chunks (patches both in text handed on and in text held, long image
  // lines handed on before they are committed), and into a sink that cannot
  // be rewritten and gets it whole at the end.
  for (const bool rewritable : {true, false}) {
    quolvex::StringSink sink(rewritable);
    const quolvex::ConversionEnd end = quolvex::ConvertScenario(bytes, "fuzz.txt", sink, 1);
    Require(sink.script() == r.script && end.stderrText == r.stderrText && end.status == r.status &&
                end.errorLine == (r.stdoutText.size() > kBanner.size()),
            "the streamed conversion differs", r);
  }
  // Read through a window of the least size, handed out a few bytes at a
  // time, the image converts the same: every refill and every text that
  // outgrows the window is exercised.
  {
    quolvex::MemorySource source(bytes, 7);
    quolvex::StringSink sink;
    const quolvex::ConversionEnd end =
        quolvex::ConvertScenario(source, "fuzz.txt", sink, quolvex::kOutputChunkBytes, 64);
    Require(sink.script() == r.script && end.stderrText == r.stderrText && end.status == r.status,
            "the conversion through a window differs", r);
  }
  // The listing is the same conversion, and its texts, each beginning where
  // the ones before it end, make up the output script.
  const quolvex::Listing listing = quolvex::ConvertAndList(bytes, "fuzz.txt");
  Require(listing.result.script == r.script && listing.result.stderrText == r.stderrText &&
              listing.result.status == r.status,
          "the conversion that lists differs", r);
  std::size_t joined = 0;
  for (const quolvex::ListedInstruction& instruction : listing.instructions) {
    Require(instruction.outputOffset == joined,
            "a listed text does not begin where the ones before it end", r);
    joined += instruction.textSize;
  }
  Require(joined == r.script.size(), "the listed texts do not make up the output script", r);
  return 0;
}
