// Feeds arbitrary bytes to the converter as a scenario image and aborts on
// any outcome that no input may produce. The sanitizers catch reads outside
// the image; the checks below catch wrong endings and stale placeholders.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quolvex.h"
#include "stops.h"

namespace {

using quolvex::ConversionResult;

constexpr std::string_view kBanner = "quolvex ... fuzz.txt\n";
constexpr std::string_view kErrorLine = "Error\n";
constexpr std::string_view kEndLine = "end\n";
constexpr std::size_t kDigits = 8;

[[noreturn]] void Violation(const char* what, const ConversionResult& r) {
  std::fprintf(stderr, "invariant violated: %s\nstatus %d\nstdout: %s\nstderr: %s\n", what,
               r.status, r.stdoutText.c_str(), r.stderrText.c_str());
  std::abort();
}

void Require(bool holds, const char* what, const ConversionResult& r) {
  if (!holds) Violation(what, r);
}

bool StartsWith(std::string_view s, std::string_view head) {
  return s.substr(0, head.size()) == head;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A successful run, decoded again without the fix-up pass: the unpatched
// output must hold a placeholder at every recorded jump, the patched output
// must differ from it only in those eight digits, and the digits must be the
// output offset of the first instruction that starts at the target.
void CheckSuccess(std::string_view bytes, const ConversionResult& r) {
  quolvex::Conversion c(bytes);
  try {
    quolvex::Decode(c);
  } catch (const quolvex::ErrorStop&) {
    Violation("a successful scenario ends in the error stop when decoded again", r);
  } catch (const quolvex::AssertionStop&) {
    Violation("a successful scenario ends in the assertion stop when decoded again", r);
  }
  const std::string_view unpatched = c.committed();
  Require(unpatched.size() == r.script.size(), "the fix-up pass changed the output's length", r);
  std::string masked = r.script;
  const std::vector<quolvex::AdrEntry> entries = c.adr.entries();
  for (const quolvex::JumpEntry& jump : c.adr.jumps()) {
    const std::size_t at = jump.dstJumpAdr;
    Require(
        at + kDigits < unpatched.size() && unpatched.compare(at, kDigits + 1, "xxxxxxxx\n") == 0,
        "a recorded jump has no placeholder in the output", r);
    long expected = -1;
    for (const quolvex::AdrEntry& entry : entries) {
      if (entry.srcAdr == jump.srcJumpAdr) {
        expected = static_cast<long>(entry.dstAdr);
        break;
      }
    }
    Require(expected >= 0, "a jump to no instruction start was patched", r);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08ld", expected);
    Require(r.script.compare(at, kDigits, digits) == 0,
            "a placeholder holds the wrong output offset (or was left unpatched)", r);
    masked.replace(at, kDigits, "xxxxxxxx");
  }
  Require(masked == unpatched, "the fix-up pass wrote outside its placeholders", r);

  // The loop stops right after the filter step of the end instruction it
  // decoded itself, so then the last decoded instruction is that end and its
  // line closes the output. Otherwise the end lay inside a filter sequence.
  Require(!entries.empty(), "a successful run decoded nothing", r);
  bool anyEnd = false;
  for (const quolvex::AdrEntry& entry : entries) {
    if (static_cast<unsigned char>(bytes[static_cast<std::size_t>(entry.srcAdr)]) == 0x00) {
      anyEnd = true;
      break;
    }
  }
  Require(anyEnd, "a successful run decoded no end instruction", r);
  const bool endDecodedLast = bytes[static_cast<std::size_t>(entries.back().srcAdr)] == '\0';
  Require(!endDecodedLast || EndsWith(r.script, kEndLine),
          "the end instruction's line does not close the output", r);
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
      CheckSuccess(bytes, r);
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
  // Written over the image, as the program does it, the result is the same:
  // with no room in front of the image, and with the room the program leaves.
  for (const std::size_t room : {std::size_t{0}, quolvex::OutputHeadroom(size)}) {
    std::string buffer(room, '\0');
    buffer.append(bytes);
    const ConversionResult inPlace =
        quolvex::ConvertScenarioInPlace(std::move(buffer), room, "fuzz.txt");
    Require(inPlace.script == r.script && inPlace.stdoutText == r.stdoutText &&
                inPlace.stderrText == r.stderrText && inPlace.status == r.status,
            "the conversion written over its image differs", r);
  }
  return 0;
}
