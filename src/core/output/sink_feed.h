// The hand-off of the output to the sink: the committed text and the
// pending line behind it in one buffer, chunks of committed text handed on
// as the run goes (to a rewritable sink) or all of it at the end (to one
// that is not), and a line longer than a chunk handed on before its commit.
// Nothing else in the core knows about chunks or writes text to the sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/output/line_rewrites.h"
#include "core/output/pending_line.h"
#include "core/output/text_buffer.h"
#include "quolvex/convert.h"

namespace quolvex {

class SinkFeed {
 public:
  // Chunks are at most `chunkBytes`.
  SinkFeed(ScriptSink& sink, std::size_t chunkBytes);
  // Takes room up front for the text of a scenario of `imageSize` bytes, if
  // it can be had.
  void ReserveRoom(std::int64_t imageSize);
  SinkFeed(const SinkFeed&) = delete;
  SinkFeed& operator=(const SinkFeed&) = delete;

  PendingLine& line() { return line_; }
  const PendingLine& line() const { return line_; }
  // The committed output not yet in the sink, then the pending line.
  TextBuffer& text() { return text_; }
  ScriptSink& sink() { return sink_; }
  // The output offset of the text's first byte: what the sink has been
  // given, less what of the pending line is there already.
  std::uint64_t textStart() const { return sinkBytes_ - lineInSink_; }
  // The output offset of the end of the committed output.
  std::uint64_t committedEnd() const { return textStart() + line_.committed(); }

  // The pending line has grown to a chunk: SpillLine hands it on.
  bool lineTooLong() const { return line_.size() >= spillAt_; }
  // The committed text makes a chunk: HandOnCommitted hands it on.
  bool chunkFull() const { return text_.size() >= flushAt_; }
  // Part of the pending line has been spilled: CommitSpilledLine must
  // follow its commit.
  bool lineSpilled() const { return lineInSink_ != 0; }
  // Committed text is waiting for a chunk that the sink takes.
  bool canHandOn() const { return streaming_ && line_.committed() != 0; }

  // Hands the committed text in memory to the sink, if the sink takes chunks.
  void HandOnCommitted();
  // Hands the pending line on as far as it goes, with the committed text
  // before it, keeping the line's head in memory.
  void SpillLine();
  // After the commit of a spilled line: the rest of it to the sink.
  void CommitSpilledLine();
  // Drops the pending line, taking back from the sink what of it went there.
  void DropPendingLine();
  // The end of the run: the pending line dropped, the committed text to the
  // sink.
  void HandOnTheRest();
  // From now on every commit is handed on at once.
  void HandOnEveryCommit();

 private:
  // The next chunk's size, from what the sink has been given.
  void GrowChunk();

  ScriptSink& sink_;
  const bool streaming_;  // the sink is rewritable: chunks go to it as the run goes
  std::size_t chunkBytes_;
  TextBuffer text_;
  PendingLine line_;  // the end of `text_` that is not committed yet
  // The chunk being gathered, and the text size at which it is handed on
  // (never, without a rewritable sink).
  std::size_t chunkNow_ = 0;
  std::size_t flushAt_ = 0;
  // The line length at which a line is handed on before its commit.
  std::size_t spillAt_ = 0;
  std::uint64_t sinkBytes_ = 0;  // bytes given to the sink
  // Of those, the pending line's first bytes: a line longer than a chunk
  // goes to the sink as it grows, its first kLineHeadBytes also staying in
  // `text_` (with the bytes that followed) for the rewrites and filters.
  std::uint64_t lineInSink_ = 0;
};

}  // namespace quolvex
