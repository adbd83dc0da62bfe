// The conversion state, committing and discarding the pending line, and
// handing the output to the sink.
#include "core/conversion.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quolvex {
namespace {

constexpr std::size_t kFirstChunkBytes = std::size_t{64} << 10;

// See Conversion::chunkNow. On a 160 KB scenario chunks of 1 MiB from the
// start touched 70 more pages of output and input window than 64 KiB ones
// (146 page faults against 76), while 64 KiB ones throughout made the
// 64 MiB mix 12% slower: a write and a patch in the file more for every
// sixteen.
void GrowChunk(Conversion& c) {
  c.chunkNow = static_cast<std::size_t>(std::clamp<std::uint64_t>(
      c.sinkBytes / 4, std::min(kFirstChunkBytes, c.chunkBytes), c.chunkBytes));
}

}  // namespace

Conversion::Conversion(std::string_view bytes, ScriptSink* s, std::size_t chunk)
    : image(bytes),
      pending(output),
      sink(s != nullptr && s->Rewritable() ? s : nullptr),
      chunkBytes(std::max<std::size_t>(chunk, 1)) {
  GrowChunk(*this);
  ReserveOutput();
}

Conversion::Conversion(ScenarioSource& source, std::size_t windowBytes, ScriptSink* s,
                       std::size_t chunk)
    : image(source, windowBytes),
      pending(output),
      sink(s != nullptr && s->Rewritable() ? s : nullptr),
      chunkBytes(std::max<std::size_t>(chunk, 1)) {
  GrowChunk(*this);
  ReserveOutput();
}

// Room for a chunk and the line that completes it up front spares the
// copies and fresh pages of growing step by step; pages that are never
// written cost nothing. Without a sink to take the chunks the output is
// about the size of the image. When the room cannot be had the output
// grows as it goes.
void Conversion::ReserveOutput() {
  const auto imageBytes = static_cast<std::size_t>(image.size());
  try {
    output.Reserve(sink != nullptr ? std::min(imageBytes, chunkBytes) + chunkBytes / 4 + 256
                                   : imageBytes);
  } catch (const std::bad_alloc&) {
  }
}

void FlushCommitted(Conversion& c) {
  if (c.sink == nullptr || c.pending.committed() == 0) return;
  const std::string_view text = c.committed();
  if (c.patchKnownJumps) c.addresses.PatchKnownJumps(c.output, c.sinkBytes, text.size());
  c.sink->Write(text);
  c.sinkBytes += text.size();
  // What follows the committed text moves to the front: the pending line,
  // empty but for a stop's unfinished one, which is dropped anyway.
  const std::size_t rest = c.output.size() - text.size();
  std::memmove(&c.output[0], &c.output[text.size()], rest);
  c.output.Truncate(rest);
  c.pending.MarkCommitted(0);
  GrowChunk(c);
}

void UnpatchAfterStop(Conversion& c) {
  c.patchKnownJumps = false;
  if (c.sink != nullptr) c.addresses.UnpatchEarlyJumps(0, *c.sink);
}

void FinishCommittedLine(Conversion& c) {
  if (c.lineInSink != 0) {
    // The line is in the sink up to its kept head; the rest follows it.
    const std::string_view rest = c.output.view().substr(kLineHeadKept);
    c.sink->Write(rest);
    c.sinkBytes += rest.size();
    c.lineInSink = 0;
    c.output.clear();
    c.pending.MarkCommitted(0);
  }
  if (c.pendingHasJump) {
    c.addresses.CompleteLatestJump(c.committedEnd() - kJumpPlaceholder.size());
  }
  c.pendingHasJump = false;
  if (c.sink != nullptr && c.output.size() >= c.chunkNow) FlushCommitted(c);
}

void DropPendingLine(Conversion& c) {
  c.pending.Clear();
  if (c.lineInSink != 0) {
    c.sinkBytes -= c.lineInSink;
    c.lineInSink = 0;
    c.sink->Truncate(c.sinkBytes);
  }
}

void DiscardLine(Conversion& c) {
  if (c.pendingHasJump) c.addresses.DropLatestJump();
  c.pendingHasJump = false;
  DropPendingLine(c);
}

void KeepPendingLineShort(Conversion& c) {
  if (c.sink == nullptr) return;
  const std::size_t lineStart = c.pending.committed();
  const std::size_t lineSize = c.output.size() - lineStart;
  if (lineSize < c.chunkNow || lineSize <= kLineHeadKept) return;
  // Once a line is longer than every rewrite's signature, no rewrite can
  // apply to it any more, and the filters read no further than its head:
  // the bytes past the head are needed again only if the line is dropped,
  // and then the sink takes them back.
  if (c.lineInSink == 0 && c.patchKnownJumps) {
    c.addresses.PatchKnownJumps(c.output, c.sinkBytes, lineStart);
  }
  const std::string_view fresh =
      c.lineInSink == 0 ? c.output.view() : c.output.view().substr(kLineHeadKept);
  c.sink->Write(fresh);
  c.sinkBytes += fresh.size();
  c.lineInSink += fresh.size() - lineStart;
  std::memmove(&c.output[0], &c.output[lineStart], kLineHeadKept);
  c.output.Truncate(kLineHeadKept);
  c.pending.MarkCommitted(0);
  GrowChunk(c);
}

}  // namespace quolvex
