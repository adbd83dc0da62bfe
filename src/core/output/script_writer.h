// The output script as the conversion writes it: the committed text, the
// pending line of the instruction being decoded, commit and discard, the
// address map of where each instruction's text begins, the jump fix-ups
// and their patching, and handing the output on to the sink in chunks.
// Nothing else in the core knows about chunks or the sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/output/address_map.h"
#include "core/output/format.h"
#include "core/output/pending_line.h"
#include "core/output/text_buffer.h"
#include "quolvex/convert.h"

namespace quolvex {

constexpr std::int32_t kMaxJumps = 10000;
// The placeholder that ends a jump line until its target is written.
constexpr std::string_view kJumpPlaceholder = "xxxxxxxx\n";
// Eight digits: the largest output offset a placeholder can hold.
constexpr std::uint32_t kMaxPatchedOffset = 99999999;

struct JumpFixup {
  std::int32_t target;              // target start offset in the image
  std::uint64_t placeholderOffset;  // output offset of the first 'x'; 0 until committed
  bool patchedEarly = false;        // patched before its text was handed on
  std::uint32_t targetOffset = 0;   // the target's output offset, once the fix-up pass found it
};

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
    line_.Append(format, args, argsEnd);
    KeepLineShort();
  }
  // For a piece converted straight behind the line: where to write it, and
  // its end.
  TextBuffer& PieceBuffer() { return line_.PieceBuffer(); }
  void EndPiece() {
    line_.EndPiece();
    KeepLineShort();
  }
  // Ends a jump line: the placeholder, and a fix-up for `target`.
  void AppendJumpPlaceholder(std::int32_t target);
  // The line, for the readers that append to it as they read.
  PendingLine& line() { return line_; }
  // The line's text: all of it, or for a line longer than a chunk its first
  // kLineHeadBytes at least.
  std::string_view lineHead() const { return line_.text(); }

  // Commits the pending line to the output script, completing its jump
  // fix-up. The common line needs nothing more than the mark moved, inline.
  void Commit() {
    line_.Commit();
    if (lineInSink_ != 0 || lineHasJump_ || output_.size() >= flushAt_) FinishCommit();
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

  // --- For the listing.
  // The listing's second pass knows every instruction's output offset from
  // the first: each of the first `jumpsToPatch` jumps is patched from
  // `known` as it is committed, every commit is handed on at once (so that
  // an instruction's text is all in the sink when the next one is read),
  // and the fix-up pass is left out.
  void PatchJumpsFrom(const AddressMap& known, std::size_t jumpsToPatch);
  // How many jumps the fix-up pass left patched: all of them after a
  // complete run, those before the one it stopped at after its assertion.
  std::size_t jumpsPatched() const { return jumpsPatched_; }
  const AddressMap& addresses() const { return addresses_; }
  const std::vector<JumpFixup>& jumps() const { return jumps_; }
  // The output offset of the end of the committed output.
  std::uint64_t committedEnd() const { return sinkBytes_ - lineInSink_ + line_.committed(); }

 private:
  // What follows a commit that needs more than the mark moved: a line with
  // a jump, a line partly in the sink already, a chunk that is full.
  void FinishCommit();
  // Hands a pending line longer than the chunk to the sink, keeping its
  // head: for the lines that can grow far beyond the bytes they come from,
  // such as an image list that repeats a long name.
  void KeepLineShort() {
    if (line_.size() >= spillAt_) SpillLine();
  }
  void SpillLine();
  // Hands the committed output in memory to the sink.
  void Flush();
  void DropPendingLine();
  // The next chunk's size, from what the sink has been given.
  void GrowChunk();
  // Patches, in the output about to be handed on (its first `size` bytes),
  // the placeholders of the jumps committed since the last call whose
  // targets are decoded already: their lines need no patch in the sink.
  void PatchKnownJumps(std::size_t size);
  // The rest of the output to the sink, and the pending line dropped.
  void HandOnTheRest();

  ScriptSink& sink_;
  const bool streaming_;  // the sink is rewritable: chunks go to it as the run goes
  const std::size_t chunkBytes_;
  TextBuffer output_;  // the committed output not yet in the sink, then the pending line
  PendingLine line_;   // the end of `output_` that is not committed yet
  AddressMap addresses_;
  std::vector<JumpFixup> jumps_;
  std::size_t firstUnseenJump_ = 0;  // PatchKnownJumps has looked at the jumps before it
  std::size_t jumpsPatched_ = 0;
  bool lineHasJump_ = false;  // the latest jump fix-up belongs to the pending line
  // Until the fix-up pass, text handed to the sink has the placeholders of
  // jumps whose targets are decoded already patched first, sparing the
  // sink a patch each; a stop turns them back.
  bool patchKnownJumps_;
  const AddressMap* knownAddresses_ = nullptr;  // the listing's second pass
  std::size_t jumpsToPatch_ = 0;
  bool everyLine_ = false;
  // The chunk being gathered, and the output size in memory at which it is
  // handed on (never, without a rewritable sink).
  std::size_t chunkNow_ = 0;
  std::size_t flushAt_ = 0;
  // The line length at which a line is handed on before its commit.
  std::size_t spillAt_ = 0;
  std::uint64_t sinkBytes_ = 0;  // bytes given to the sink
  // Of those, the pending line's first bytes: a line longer than a chunk
  // goes to the sink as it grows, its first kLineHeadBytes also staying in
  // `output_` (with the bytes that followed) for the rewrites and filters.
  std::uint64_t lineInSink_ = 0;
};

}  // namespace quolvex
