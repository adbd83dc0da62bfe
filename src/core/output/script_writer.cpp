#include "core/output/script_writer.h"

#include "core/output/sink_patches.h"

namespace quolvex {

ScriptWriter::ScriptWriter(ScriptSink& sink, std::int64_t imageSize,
                           const ConversionSettings& settings)
    : feed_(sink, settings.chunkBytes),
      addresses_(imageSize),
      // Until the fix-up pass, text handed to a rewritable sink has the
      // placeholders of jumps whose targets are decoded already patched
      // first, sparing the sink a patch each; a stop turns them back.
      fixups_(imageSize, sink.Rewritable()) {
  // The text's room is taken after the tables: taken first, the allocator
  // places the blocks otherwise, and the bench's run left 12 MiB more
  // resident and its fix-up pass took four times as long.
  feed_.ReserveRoom(imageSize);
}

void ScriptWriter::AppendJumpPlaceholder(std::int32_t target) {
  fixups_.AddPending(target);
  static constexpr Format kPlaceholder = "xxxxxxxx\n";
  feed_.line().Append(kPlaceholder);
}

void ScriptWriter::FinishCommit() {
  if (fixups_.linePending() && known_ != nullptr) WriteKnownTarget();
  if (feed_.lineSpilled()) feed_.CommitSpilledLine();
  if (fixups_.linePending()) fixups_.CommitPending(committedEnd() - kJumpPlaceholder.size());
  if (feed_.chunkFull()) HandOnChunk();
}

void ScriptWriter::WriteKnownTarget() {
  // A long line keeps its end in memory until it is committed.
  TextBuffer& text = feed_.text();
  std::uint32_t offset = 0;
  if (known_->OutputOffset(fixups_.jumps().size() - 1, fixups_.pendingTarget(), offset) &&
      offset <= kMaxPatchedOffset) {
    WritePlaceholderDigits(offset, &text[text.size() - kJumpPlaceholder.size()]);
  }
}

void ScriptWriter::Discard() {
  fixups_.DiscardPending();
  feed_.DropPendingLine();
}

void ScriptWriter::HandOnChunk() {
  if (!feed_.canHandOn()) return;
  fixups_.PatchEarly(addresses_, feed_.text(), feed_.textStart(), feed_.line().committed());
  feed_.HandOnCommitted();
}

void ScriptWriter::SpillLine() {
  if (!feed_.lineSpilled()) {
    fixups_.PatchEarly(addresses_, feed_.text(), feed_.textStart(), feed_.line().committed());
  }
  feed_.SpillLine();
}

void ScriptWriter::Finish() {
  fixups_.StopPatchingEarly();
  if (known_ != nullptr) {
    feed_.HandOnTheRest();
    return;
  }
  // The placeholders still in memory are written there; then the output is
  // handed on, and the others are written through the sink.
  fixups_.FindTargets(addresses_);
  const std::uint64_t inMemory = feed_.textStart();
  fixups_.PatchInMemory(feed_.text(), inMemory);
  feed_.HandOnTheRest();
  SinkPatches patches(feed_.sink(), feed_.text());
  fixups_.PatchInSink(patches, inMemory);
  fixups_.AssertAllFound(addresses_);
}

void ScriptWriter::FinishAfterStop() {
  fixups_.StopPatchingEarly();
  // A stop loses the pending line of the instruction it stopped.
  feed_.HandOnTheRest();
  // Jumps are patched early only as their text is handed on: all of them
  // are in the sink.
  SinkPatches patches(feed_.sink(), feed_.text());
  fixups_.TurnBackEarlyPatches(patches);
}

void ScriptWriter::WriteTargetsFrom(const KnownJumpTargets& known) {
  known_ = &known;
  fixups_.StopPatchingEarly();
  feed_.HandOnEveryCommit();
}

}  // namespace quolvex
