// The listing, in two conversions of the same scenario. The first keeps
// only the address map: where each instruction's text begins, and how long
// the script is. The second writes every jump target as its line is
// committed, from the first one's map, so that its output is final as it is
// made, and the row cutter cuts it into rows at the offsets the first found.
#include <memory>
#include <new>

#include "core/conversion.h"
#include "core/decoder/decoder.h"
#include "core/output/address_map.h"
#include "core/output/known_jump_targets.h"
#include "core/output/row_cutter.h"
#include "quolvex/convert.h"

namespace quolvex {
namespace {

// The second pass read an instruction that the first did not.
struct ScenarioChanged {
  std::int32_t offset;
};

// Begins a row for each instruction that the second pass reads.
class RowStarts final : public InstructionObserver {
 public:
  explicit RowStarts(RowCutter& cutter) : cutter_(cutter) {}
  void InstructionRead(std::int32_t imageOffset, std::uint8_t opcode) override {
    if (!cutter_.BeginRow(imageOffset, opcode)) throw ScenarioChanged{imageOffset};
  }

 private:
  RowCutter& cutter_;
};

// The second pass's jump targets: the first pass's output offsets, for the
// jumps that the first pass patched (in commit order, the same in both).
class FirstPassTargets final : public KnownJumpTargets {
 public:
  FirstPassTargets(const AddressMap& addresses, std::size_t jumpsPatched)
      : addresses_(addresses), jumpsPatched_(jumpsPatched) {}
  bool OutputOffset(std::size_t jump, std::int32_t target, std::uint32_t& offset) const override {
    return jump < jumpsPatched_ && addresses_.Find(target, offset);
  }

 private:
  const AddressMap& addresses_;
  std::size_t jumpsPatched_;
};

// How many jumps of the script are patched, in commit order.
std::size_t JumpsPatched(const Outcome& outcome, const ScriptWriter& script) {
  if (outcome.converted()) return script.jumps().size();
  return outcome.inFixUp ? script.jumpsPatched() : 0;
}

}  // namespace

Outcome ListScenario(ScenarioSource& firstPass, ScenarioSource& secondPass, ListingSink& rows,
                     const ConversionSettings& settings) {
  Outcome outcome;
  ScriptSize size;
  std::unique_ptr<Conversion> first;
  try {
    first = std::make_unique<Conversion>(firstPass, size, settings);
  } catch (const std::bad_alloc&) {
    outcome.ending = Outcome::Ending::kOutOfMemory;
    return outcome;
  }
  outcome = first->Run();
  if (outcome.ending == Outcome::Ending::kOutOfMemory) return outcome;

  RowCutter cutter(first->script().addresses(), size.size(), rows);
  RowStarts starts(cutter);
  const FirstPassTargets targets(first->script().addresses(),
                                 JumpsPatched(outcome, first->script()));
  try {
    Conversion second(secondPass, cutter, settings);
    second.script().WriteTargetsFrom(targets);
    second.decoder().TellOf(&starts);
    Outcome again = second.Run();
    if (again.ending == Outcome::Ending::kOutOfMemory) return again;
  } catch (const std::bad_alloc&) {
    Outcome lack;
    lack.ending = Outcome::Ending::kOutOfMemory;
    lack.offset = outcome.offset;
    return lack;
  } catch (const ScenarioChanged& changed) {
    Outcome stop;
    stop.ending = Outcome::Ending::kErrorStop;
    stop.offset = changed.offset;
    stop.reason = "the scenario changed while it was listed";
    return stop;
  }
  cutter.EndRow();
  return outcome;
}

}  // namespace quolvex
