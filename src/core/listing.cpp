// The listing, in two conversions of the same scenario. The first keeps
// only the address map: where each instruction's text begins, and how long
// the script is. The second patches every jump as it is committed, from the
// first one's map, so that its output is final as it is made, and cuts that
// output into rows at the offsets the first one found.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/conversion.h"
#include "quolvex/convert.h"

namespace quolvex {
namespace {

constexpr std::uint32_t kSaturated = 0xFFFFFFFF;

// A rewritable sink that keeps nothing but the script's size.
class SizeSink final : public ScriptSink {
 public:
  void Write(std::string_view bytes) override { size_ += bytes.size(); }
  bool Rewritable() const override { return true; }
  void Overwrite(std::uint64_t, std::string_view) override {}
  void ReadBack(std::uint64_t, char* into, std::size_t size) override {
    std::memset(into, 0, size);
  }
  void Truncate(std::uint64_t size) override { size_ = size; }
  std::uint64_t size() const { return size_; }

 private:
  std::uint64_t size_ = 0;
};

// The second pass read instructions that the first did not.
struct ScenarioChanged {
  std::int32_t offset;
};

// Receives the second pass's output and its instructions, and hands on the
// rows: each instruction's text is the output from its output offset to
// the next instruction's (the last one's to the end of the script), as the
// first pass found them. Bytes outside those are a line that is taken back
// later (a long line handed on before it was dropped) and are left out.
class RowCutter final : public ScriptSink, public InstructionObserver {
 public:
  RowCutter(const AddressMap& entries, std::uint64_t scriptSize, ListingSink& rows)
      : entries_(entries), scriptSize_(scriptSize), rows_(rows) {
    hasNext_ = entries_.Next(next_);
  }

  void InstructionRead(std::int32_t imageOffset, std::uint8_t opcode) override {
    EndRow();
    if (!hasNext_ || next_.imageOffset != imageOffset) throw ScenarioChanged{imageOffset};
    const AddressEntry entry = next_;
    hasNext_ = entries_.Next(next_);
    rowStart_ = entry.outputOffset;
    rowEnd_ = std::min<std::uint64_t>(hasNext_ ? next_.outputOffset : scriptSize_, scriptSize_);
    if (entry.outputOffset == kSaturated || rowEnd_ < rowStart_) rowEnd_ = rowStart_;
    rows_.BeginRow(imageOffset, entry.outputOffset, opcode);
    rowOpen_ = true;
  }

  void Write(std::string_view bytes) override {
    const std::uint64_t start = written_;
    written_ += bytes.size();
    if (!rowOpen_) return;
    const std::uint64_t from = std::max(start, rowStart_);
    const std::uint64_t to = std::min(written_, rowEnd_);
    if (from < to) {
      rows_.RowText(bytes.substr(static_cast<std::size_t>(from - start),
                                 static_cast<std::size_t>(to - from)));
    }
  }
  bool Rewritable() const override { return true; }
  // Every jump is patched before its text is handed on: nothing is
  // rewritten.
  void Overwrite(std::uint64_t, std::string_view) override {}
  void ReadBack(std::uint64_t, char* into, std::size_t size) override {
    std::memset(into, 0, size);
  }
  void Truncate(std::uint64_t size) override { written_ = size; }

  void EndRow() {
    if (rowOpen_) rows_.EndRow();
    rowOpen_ = false;
  }

 private:
  AddressMap::Reader entries_;
  AddressEntry next_{};
  bool hasNext_ = false;
  std::uint64_t scriptSize_;
  ListingSink& rows_;
  bool rowOpen_ = false;
  std::uint64_t rowStart_ = 0;
  std::uint64_t rowEnd_ = 0;
  std::uint64_t written_ = 0;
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
  SizeSink size;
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
  // Each commit is handed on at once, so that a row's text is complete
  // when the next instruction is read.
  ConversionSettings eachLine = settings;
  eachLine.chunkBytes = 1;
  try {
    Conversion second(secondPass, cutter, eachLine);
    second.script().PatchJumpsFrom(first->script().addresses(),
                                   JumpsPatched(outcome, first->script()));
    second.decoder().TellOf(&cutter);
    const Outcome again = second.Run();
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
