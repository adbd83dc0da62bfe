// The fix-up oracle, shared by the tests and the fuzzer: a scenario decoded
// again without its fix-up pass, and the check that a successful run's
// patched script differs from that only in correct placeholder digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/stops.h"
#include "core/decoder/decoder.h"
#include "core/output/script_writer.h"
#include "core/reader/image.h"
#include "quolvex/convert.h"

namespace quolvex::testing {

// A conversion decoded without its fix-up pass: the output as committed,
// every placeholder still "xxxxxxxx", and the two tables.
struct Unpatched {
  bool stopped = false;
  std::string out;
  std::vector<AddressEntry> entries;
  std::vector<JumpFixup> jumps;
  std::int32_t cursor = 0;  // where decoding stopped
};

inline Unpatched DecodeOnly(std::string_view image) {
  Image bytes(image);
  // Not rewritable: the writer keeps the output and patches nothing early.
  StringSink sink(false);
  ScriptWriter script(sink, bytes.size(), ConversionSettings());
  Decoder decoder(bytes, script);
  Unpatched u;
  try {
    decoder.Run();
  } catch (const ErrorStop&) {
    u.stopped = true;
  } catch (const AssertionStop&) {
    u.stopped = true;
  }
  script.FinishAfterStop();
  u.out = std::move(sink.script());
  u.entries = script.addresses().entries();
  u.jumps = script.jumps();
  u.cursor = bytes.cursor;
  return u;
}

// `script` with the eight digits of every jump placeholder below `limit`
// turned back into "xxxxxxxx".
inline std::string Masked(std::string script, const std::vector<JumpFixup>& jumps,
                          std::size_t limit) {
  for (const JumpFixup& jump : jumps) {
    if (jump.placeholderOffset + kPlaceholderDigits <= limit) {
      script.replace(jump.placeholderOffset, kPlaceholderDigits, "xxxxxxxx");
    }
  }
  return script;
}

// What is wrong with `script`, the output of a successful conversion of
// `image`, or nullptr when nothing is: the fix-up pass must have written the
// eight digits of each placeholder and nothing else, each the output offset
// of the first instruction that starts at the jump's target; and the loop
// must have stopped after an end instruction.
inline const char* FixupViolation(std::string_view image, std::string_view script) {
  const Unpatched u = DecodeOnly(image);
  if (u.stopped) return "a successful scenario stops when decoded again";
  if (u.out.size() != script.size()) return "the fix-up pass changed the output's length";
  if (Masked(std::string(script), u.jumps, script.size()) != u.out) {
    return "the fix-up pass wrote outside its placeholders";
  }
  for (const JumpFixup& jump : u.jumps) {
    if (u.out.compare(jump.placeholderOffset, kJumpPlaceholder.size(), kJumpPlaceholder) != 0) {
      return "a recorded jump has no placeholder in the output";
    }
    long offset = -1;
    for (const AddressEntry& entry : u.entries) {
      if (entry.imageOffset == jump.target) {
        offset = static_cast<long>(entry.outputOffset);
        break;
      }
    }
    if (offset < 0) return "a jump to no instruction start was patched";
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08ld", offset);
    if (script.substr(jump.placeholderOffset, kPlaceholderDigits) != digits) {
      return "a placeholder holds the wrong output offset (or was left unpatched)";
    }
  }
  // The loop stops after the filter step of the end instruction that it
  // decoded itself, whose line then closes the output; otherwise the end
  // instruction lay inside a filter sequence.
  if (u.entries.empty()) return "a successful run decoded nothing";
  const auto opcodeAt = [&](const AddressEntry& e) {
    return static_cast<unsigned char>(image[static_cast<std::size_t>(e.imageOffset)]);
  };
  bool anyEnd = false;
  for (const AddressEntry& e : u.entries) anyEnd = anyEnd || opcodeAt(e) == 0x00;
  if (!anyEnd) return "a successful run decoded no end instruction";
  constexpr std::string_view kEndLine = "end\n";
  const bool endsWithEnd = script.size() >= kEndLine.size() &&
                           script.substr(script.size() - kEndLine.size()) == kEndLine;
  if (opcodeAt(u.entries.back()) == 0x00 && !endsWithEnd) {
    return "the end instruction's line does not close the output";
  }
  return nullptr;
}

}  // namespace quolvex::testing
