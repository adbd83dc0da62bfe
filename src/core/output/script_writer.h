// The output script as the conversion writes it: the pending line of the
// instruction being decoded, its commit or discard, and the address map of
// where each instruction's text begins. It ties together the hand-off to
// the sink (SinkFeed) and the jump fix-ups (JumpFixups): a commit completes
// the line's fix-up, and text is patched early just before it is handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/output/address_map.h"
#include "core/output/format.h"
#include "core/output/jump_fixups.h"
#include "core/output/known_jump_targets.h"
#include "core/output/pending_line.h"
#include "core/output/sink_feed.h"
#include "core/output/text_buffer.h"
#include "quolvex/convert.h"

namespace quolvex {

class ScriptWriter {
 public:
  // With a rewritable sink, committed text goes to it in chunks of at most
  // the settings' chunkBytes as the conversion goes; with one that is not,
  // the whole output stays in memory until the end. `imageSize` bounds the
  // tables.
  ScriptWriter(ScriptSink& sink, std::int64_t imageSize, const ConversionSettings& settings);
  ScriptWriter(const ScriptWriter&) = delete;
  ScriptWriter& operator=(const ScriptWriter&) = delete;

  // Records that the instruction at `imageOffset` begins here.
  void RecordInstruction(std::int32_t imageOffset) {
    addresses_.RecordInstruction(imageOffset, committedEnd());
  }

  // --- The pending line.
  // Appends one formatted piece.
  template <class... Args>
  void Append(const Format& format, const Args&... args) {
    const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)...};
    AppendArgs(format, list, list + sizeof...(Args));
  }
  void AppendArgs(const Format& format, const FormatArg* args, const FormatArg* argsEnd) {
    feed_.line().Append(format, args, argsEnd);
    KeepLineShort();
  }
  // For a piece converted straight behind the line: where to write it, and
  // its end.
  TextBuffer& PieceBuffer() { return feed_.line().PieceBuffer(); }
  void EndPiece() {
    feed_.line().EndPiece();
    KeepLineShort();
  }
  // Ends a jump line: the placeholder, and a fix-up for `target`.
  void AppendJumpPlaceholder(std::int32_t target);
  // The line, for the readers that append to it as they read.
  PendingLine& line() { return feed_.line(); }
  // The line's text: all of it, or for a line longer than a chunk its first
  // kLineHeadBytes at least.
  std::string_view lineHead() const { return feed_.line().text(); }

  // Commits the pending line to the output script, completing its jump
  // fix-up. The common line needs nothing more than the mark moved, inline.
  void Commit() {
    feed_.line().Commit();
    if (feed_.lineSpilled() || fixups_.linePending() || feed_.chunkFull()) FinishCommit();
  }
  // Discards the pending line together with its jump fix-up.
  void Discard();

  // --- The end.
  // The fix-up pass, which writes every placeholder's target (or stops the
  // run with an assertion that names a target it cannot write), then the
  // rest of the output to the sink.
  void Finish();
  // After a stop while decoding, which the fix-up pass never follows: the
  // pending line dropped, the placeholders patched early turned back into
  // "xxxxxxxx", and the committed output handed on.
  void FinishAfterStop();

  // Makes the output final as it is written, from targets known before the
  // run (see KnownJumpTargets), which must outlive the writer's run.
  void WriteTargetsFrom(const KnownJumpTargets& known);

  // How many jumps the fix-up pass left patched: all of them after a
  // complete run, those before the one it stopped at after its assertion.
  std::size_t jumpsPatched() const { return fixups_.patched(); }
  const AddressMap& addresses() const { return addresses_; }
  const std::vector<JumpFixup>& jumps() const { return fixups_.jumps(); }
  // The output offset of the end of the committed output.
  std::uint64_t committedEnd() const { return feed_.committedEnd(); }

 private:
  // What follows a commit that needs more than the mark moved: a line with
  // a jump, a line partly in the sink already, a chunk that is full.
  void FinishCommit();
  // Hands a pending line longer than the chunk to the sink, keeping its
  // head: for the lines that can grow far beyond the bytes they come from,
  // such as an image list that repeats a long name.
  void KeepLineShort() {
    if (feed_.lineTooLong()) SpillLine();
  }
  void SpillLine();
  // The committed text to the sink, its known jumps patched first.
  void HandOnChunk();
  // Writes the pending jump's target from the known ones into its
  // placeholder, which ends the text in memory.
  void WriteKnownTarget();

  SinkFeed feed_;
  AddressMap addresses_;
  JumpFixups fixups_;
  const KnownJumpTargets* known_ = nullptr;
};

}  // namespace quolvex
