// The conversion driver: sets up a conversion, runs the decode loop and the
// fix-up pass, hands the output to the sink, and says how it ended.
#include "quolvex/convert.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/conversion.h"
#include "core/decoder.h"
#include "core/listing.h"
#include "core/stops.h"

namespace quolvex {
namespace {

Outcome OutOfMemory(std::int32_t offset) {
  Outcome outcome;
  outcome.ending = Outcome::Ending::kOutOfMemory;
  outcome.offset = offset;
  return outcome;
}

// The conversion state, or null when there is no room for its tables.
template <class... Args>
std::unique_ptr<Conversion> NewConversion(Args&&... args) {
  try {
    return std::make_unique<Conversion>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Runs the conversion `c` into `sink`, to which it belongs.
Outcome Run(Conversion& c, ScriptSink& sink) {
  Outcome outcome;
  try {
    Decode(c);
    c.patchKnownJumps = false;
    c.addresses.PatchJumps(c.output, c.sinkBytes, c.sink);
  } catch (const ErrorStop& stop) {
    UnpatchAfterStop(c);
    outcome.ending = Outcome::Ending::kErrorStop;
    outcome.offset = c.instructionStart;
    outcome.reason = stop.reason;
  } catch (const AssertionStop& stop) {
    // The fix-up pass turns back what it must itself.
    if (!stop.inFixUp) UnpatchAfterStop(c);
    outcome.ending = Outcome::Ending::kAssertionStop;
    outcome.offset = c.instructionStart;
    outcome.expression = stop.expression;
    outcome.line = stop.line;
    outcome.inFixUp = stop.inFixUp;
    outcome.jumpTarget = stop.jumpTarget;
  } catch (const std::bad_alloc&) {
    UnpatchAfterStop(c);
    return OutOfMemory(c.instructionStart);
  }
  // A stop loses the pending line of the instruction it stopped.
  DropPendingLine(c);
  if (c.sink != nullptr) {
    FlushCommitted(c);
  } else {
    sink.Write(c.committed());
  }
  return outcome;
}

}  // namespace

Outcome ConvertScenario(std::string_view image, ScriptSink& sink,
                        const ConversionSettings& settings) {
  const std::unique_ptr<Conversion> state = NewConversion(image, &sink, settings.chunkBytes);
  return state ? Run(*state, sink) : OutOfMemory(0);
}

Outcome ConvertScenario(ScenarioSource& source, ScriptSink& sink,
                        const ConversionSettings& settings) {
  const std::unique_ptr<Conversion> state =
      NewConversion(source, settings.windowBytes, &sink, settings.chunkBytes);
  return state ? Run(*state, sink) : OutOfMemory(0);
}

ConvertedScript ConvertScenario(std::string_view image) {
  StringSink sink;
  ConvertedScript converted;
  converted.outcome = ConvertScenario(image, sink);
  converted.script = std::move(sink.script());
  return converted;
}

Outcome ListScenario(ScenarioSource& firstPass, ScenarioSource& /*secondPass*/, ListingSink& rows,
                     const ConversionSettings& settings) {
  std::string image(static_cast<std::size_t>(std::max<std::int64_t>(firstPass.Size(), 0)), '\0');
  std::size_t got = 0;
  while (got < image.size()) {
    const std::size_t n =
        firstPass.Read(reinterpret_cast<std::uint8_t*>(&image[got]), image.size() - got);
    if (n == 0) break;
    got += n;
  }
  image.resize(got);
  StringSink sink;
  const std::unique_ptr<Conversion> state = NewConversion(image, &sink, settings.chunkBytes);
  if (!state) return OutOfMemory(0);
  const Outcome outcome = Run(*state, sink);
  if (outcome.ending == Outcome::Ending::kOutOfMemory) return outcome;
  const std::string& script = sink.script();
  for (const ListedEntry& entry :
       ListInstructions(state->addresses.entries(), image, script.size())) {
    rows.BeginRow(entry.imageOffset, entry.outputOffset, entry.opcode);
    if (entry.textSize > 0) {
      rows.RowText(std::string_view(script).substr(entry.outputOffset, entry.textSize));
    }
    rows.EndRow();
  }
  return outcome;
}

}  // namespace quolvex
