#include "core/output/sink_feed.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "core/output/growth.h"

namespace quolvex {
namespace {

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

}  // namespace

SinkFeed::SinkFeed(ScriptSink& sink, std::size_t chunkBytes)
    : sink_(sink),
      streaming_(sink.Rewritable()),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      line_(text_) {
  GrowChunk();
}

void SinkFeed::ReserveRoom(std::int64_t imageSize) {
  const auto imageBytes = static_cast<std::size_t>(std::max<std::int64_t>(imageSize, 0));
  // Room for a chunk and the line that completes it up front spares the
  // copies and fresh pages of growing step by step; pages that are never
  // written cost nothing. Without a sink to take the chunks the output is
  // about the size of the image. When the room cannot be had the output
  // grows as it goes.
  try {
    text_.Reserve(streaming_ ? std::min(imageBytes, chunkBytes_) + chunkBytes_ / 4 + kLineHeadBytes
                             : imageBytes);
  } catch (const std::bad_alloc&) {
  }
}

void SinkFeed::GrowChunk() {
  chunkNow_ = NextStep(sinkBytes_, chunkBytes_);
  flushAt_ = streaming_ ? chunkNow_ : kNever;
  spillAt_ = streaming_ ? std::max(chunkNow_, kLineHeadBytes + 1) : kNever;
}

void SinkFeed::HandOnEveryCommit() {
  // A chunk of one byte: every commit makes one.
  chunkBytes_ = 1;
  GrowChunk();
}

void SinkFeed::HandOnCommitted() {
  if (!canHandOn()) return;
  const std::size_t size = line_.committed();
  sink_.Write(text_.view().substr(0, size));
  sinkBytes_ += size;
  // What follows the committed text moves to the front: the pending line,
  // empty but for a stop's unfinished one, which is dropped anyway.
  const std::size_t rest = text_.size() - size;
  std::memmove(&text_[0], &text_[size], rest);
  text_.Truncate(rest);
  line_.MarkCommitted(0);
  GrowChunk();
}

// Once a line is longer than every rewrite's signature, no rewrite can
// apply to it any more, and the filters read no further than its head: the
// bytes past the head are needed again only if the line is dropped, and
// then the sink takes them back.
void SinkFeed::SpillLine() {
  const std::size_t lineStart = line_.committed();
  const std::string_view fresh =
      lineInSink_ == 0 ? text_.view() : text_.view().substr(kLineHeadBytes);
  sink_.Write(fresh);
  sinkBytes_ += fresh.size();
  lineInSink_ += fresh.size() - lineStart;
  std::memmove(&text_[0], &text_[lineStart], kLineHeadBytes);
  text_.Truncate(kLineHeadBytes);
  line_.MarkCommitted(0);
  GrowChunk();
}

void SinkFeed::CommitSpilledLine() {
  // The line is in the sink up to its kept head; the rest follows it.
  const std::string_view rest = text_.view().substr(kLineHeadBytes);
  sink_.Write(rest);
  sinkBytes_ += rest.size();
  lineInSink_ = 0;
  text_.clear();
  line_.MarkCommitted(0);
}

void SinkFeed::DropPendingLine() {
  line_.Clear();
  if (lineInSink_ != 0) {
    sinkBytes_ -= lineInSink_;
    lineInSink_ = 0;
    sink_.Truncate(sinkBytes_);
  }
}

void SinkFeed::HandOnTheRest() {
  DropPendingLine();
  if (streaming_) {
    HandOnCommitted();
  } else {
    sink_.Write(text_.view().substr(0, line_.committed()));
  }
}

}  // namespace quolvex
