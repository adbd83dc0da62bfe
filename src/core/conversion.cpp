// The conversion driver: sets up a conversion, runs it, and says how it
// ended.
#include "core/conversion.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/base/stops.h"
#include "quolvex/convert.h"

namespace quolvex {
namespace {

Outcome OutOfMemory(std::int32_t offset) {
  Outcome outcome;
  outcome.ending = Outcome::Ending::kOutOfMemory;
  outcome.offset = offset;
  return outcome;
}

// Runs one conversion of `input`; out of memory when there is no room for
// its tables.
template <class Input>
Outcome Convert(Input& input, ScriptSink& output, const ConversionSettings& settings) {
  // Only the construction is guarded here, and nothing has been decoded by then, hence offset 0.
  // Run catches its own bad_alloc and reports the offset it had reached.
  std::unique_ptr<Conversion> conversion;
  try {
    conversion = std::make_unique<Conversion>(input, output, settings);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(0);
  }
  return conversion->Run();
}

}  // namespace

// The members are built in the order the class declares them: script_ needs the size of image_,
// and decoder_ refers to both.
Conversion::Conversion(std::string_view image, ScriptSink& output,
                       const ConversionSettings& settings)
    : image_(image), script_(output, image_.size(), settings), decoder_(image_, script_) {
  decoder_.ReportProgressTo(settings.progress);
}

Conversion::Conversion(ScenarioSource& source, ScriptSink& output,
                       const ConversionSettings& settings)
    : image_(source, settings.windowBytes),
      script_(output, image_.size(), settings),
      decoder_(image_, script_) {
  decoder_.ReportProgressTo(settings.progress);
}

Outcome Conversion::Run() {
  Outcome outcome;
  // Tells the two phases apart after a stop: false means that decoding stopped, true that Finish
  // did.
  bool decoded = false;
  try {
    decoder_.Run();
    // Must stand between the two calls. Set any later, a stop in Finish would lead to
    // FinishAfterStop as well, and the output would be handed on twice.
    decoded = true;
    script_.Finish();
    // Exceptions other than the three caught below leave Run, and neither the outcome nor
    // FinishAfterStop is reached.
    return outcome;
  } catch (const ErrorStop& stop) {
    outcome.ending = Outcome::Ending::kErrorStop;
    outcome.reason = stop.reason;
  } catch (const AssertionStop& stop) {
    outcome.ending = Outcome::Ending::kAssertionStop;
    outcome.expression = stop.expression;
    outcome.line = stop.line;
    outcome.inFixUp = stop.inFixUp;
    outcome.jumpTarget = stop.jumpTarget;
  } catch (const std::bad_alloc&) {
    outcome.ending = Outcome::Ending::kOutOfMemory;
  }
  // After a stop in Finish this is the last instruction decoded, not the place of the jump;
  // jumpTarget tells that one.
  outcome.offset = decoder_.instructionStart();
  // The fix-up pass hands on the output itself, even when it stops.
  if (!decoded) script_.FinishAfterStop();
  return outcome;
}

Outcome ConvertScenario(std::string_view image, ScriptSink& output,
                        const ConversionSettings& settings) {
  return Convert(image, output, settings);
}

Outcome ConvertScenario(ScenarioSource& source, ScriptSink& output,
                        const ConversionSettings& settings) {
  return Convert(source, output, settings);
}

ConvertedScript ConvertScenario(std::string_view image) {
  StringSink script;
  // A script is about as long as its scenario: room for that up front
  // spares the copies of a string that doubles as it grows (a fifth of the
  // time of the bench's 64 MiB mix), and pages never written cost nothing.
  // Without the room the string grows as it goes.
  try {
    script.script().reserve(image.size());
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ConvertedScript converted;
  converted.outcome = ConvertScenario(image, script);
  converted.script = std::move(script.script());
  return converted;
}

}  // namespace quolvex
