// Everything one conversion works on. All of its state lives here, so two
// conversions in one process never see each other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/output/address_map.h"
#include "core/output/pending_line.h"
#include "core/output/text_buffer.h"
#include "core/reader/image.h"
#include "quolvex/convert.h"

namespace quolvex {

// What is kept in memory of a line that is handed to the sink before it is
// committed: more than any line rewrite or filter signature reads of a line.
constexpr std::size_t kLineHeadKept = 256;

struct Conversion {
  // With a rewritable `sink`, committed text goes to it in chunks of at
  // most `chunkBytes` (see chunkNow). Without one, or with a sink that
  // cannot be rewritten, the whole output stays in `output`.
  explicit Conversion(std::string_view bytes, ScriptSink* sink = nullptr,
                      std::size_t chunkBytes = std::size_t{1} << 20);
  // The scenario read from `source` through a window of `windowBytes`.
  Conversion(ScenarioSource& source, std::size_t windowBytes, ScriptSink* sink,
             std::size_t chunkBytes);
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // The committed output that is still in `output`: all of it unless a sink
  // has been given some.
  std::string_view committed() const { return output.view().substr(0, pending.committed()); }
  // The output offset of the end of the committed output.
  std::uint64_t committedEnd() const { return sinkBytes - lineInSink + pending.committed(); }

  Image image;
  TextBuffer output;    // the committed output not yet in the sink, then the pending line
  PendingLine pending;  // the end of `output` that is not committed yet
  ScriptSink* sink;     // null, or rewritable: see the constructor
  std::size_t chunkBytes;
  // The chunk being gathered: a quarter of what the sink has been given,
  // at least 64 KiB and at most chunkBytes. A small scenario's output then
  // touches few pages, and a large one's goes in few writes.
  std::size_t chunkNow;
  std::uint64_t sinkBytes = 0;  // bytes given to the sink
  // Of those, the pending line's first bytes: a line longer than a chunk
  // goes to the sink as it grows, its first kLineHeadKept bytes also staying
  // in `output` (with the bytes that followed) for the rewrites and filters.
  std::uint64_t lineInSink = 0;
  AddressMap addresses{image.size()};
  bool pendingHasJump = false;  // the latest jump fix-up belongs to the pending line
  // While decoding goes on, text handed to the sink has the placeholders of
  // jumps whose targets are decoded already patched first, sparing the
  // sink a patch each; a stop turns them back (UnpatchAfterStop).
  bool patchKnownJumps = true;
  bool ended = false;  // the end instruction has been decoded
  std::uint8_t opcode = 0;
  std::uint8_t subOpcode = 0;
  std::int32_t instructionStart = 0;  // start offset of the instruction being decoded

  // Text buffers reused from instruction to instruction.
  TextBuffer text;
  TextBuffer itemText;
  TextBuffer imageName;

 private:
  void ReserveOutput();
};

// Appends one formatted piece to the pending line.
template <class... Args>
void Append(Conversion& c, std::string_view format, const Args&... args) {
  c.pending.Append(format, {PendingLine::Arg(args)...});
}

// The rest of CommitLine, for a line that has a jump, a line partly in the
// sink already, or a line that fills the chunk.
void FinishCommittedLine(Conversion& c);

// Commits the pending line to the output script, completing its jump
// fix-up. The common line needs nothing more than the mark moved, inline.
inline void CommitLine(Conversion& c) {
  c.pending.Commit();
  if (c.lineInSink != 0 || c.pendingHasJump ||
      (c.sink != nullptr && c.output.size() >= c.chunkNow)) {
    FinishCommittedLine(c);
  }
}
// Discards the pending line together with its jump fix-up.
void DiscardLine(Conversion& c);
// Drops the pending line, as a stop does.
void DropPendingLine(Conversion& c);
// Hands a pending line longer than the chunk to the sink, keeping its head:
// for the one line that can grow far beyond the bytes it comes from, an
// image list that repeats a long name.
void KeepPendingLineShort(Conversion& c);
// Hands the committed output still in memory to the sink, if any.
void FlushCommitted(Conversion& c);
// After a stop while decoding, which the fix-up pass never follows: turns
// the placeholders patched early back into "xxxxxxxx".
void UnpatchAfterStop(Conversion& c);

}  // namespace quolvex
