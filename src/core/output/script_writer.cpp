#include "core/output/script_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/base/stops.h"
#include "core/output/growth.h"
#include "core/output/line_rewrites.h"
#include "core/output/sink_patches.h"

namespace quolvex {
namespace {

constexpr std::size_t kDigits = 8;
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
// The shortest jump or call: the opcode and a 32-bit target.
constexpr std::int64_t kLeastJumpBytes = 5;

// The eight digits of a patched placeholder.
void PlaceholderDigits(std::uint32_t offset, char (&digits)[kDigits]) {
  for (std::size_t digit = kDigits; digit-- > 0;) {
    digits[digit] = static_cast<char>('0' + offset % 10);
    offset /= 10;
  }
}

// The output offset that a jump to `target` is patched with, if it can be.
bool PatchableOffset(const AddressMap& addresses, std::int32_t target, std::uint32_t& offset) {
  return addresses.Find(target, offset) && offset <= kMaxPatchedOffset;
}

}  // namespace

ScriptWriter::ScriptWriter(ScriptSink& sink, std::int64_t imageSize,
                           const ConversionSettings& settings)
    : sink_(sink),
      streaming_(sink.Rewritable()),
      chunkBytes_(std::max<std::size_t>(settings.chunkBytes, 1)),
      line_(output_),
      addresses_(imageSize),
      patchKnownJumps_(streaming_) {
  const auto imageBytes = static_cast<std::size_t>(std::max<std::int64_t>(imageSize, 0));
  // The image bounds the jump list: a small scenario reserves little, and
  // a large one never grows it.
  jumps_.reserve(static_cast<std::size_t>(
      std::min<std::int64_t>(kMaxJumps, std::max<std::int64_t>(imageSize, 0) / kLeastJumpBytes)));
  GrowChunk();
  // Room for a chunk and the line that completes it up front spares the
  // copies and fresh pages of growing step by step; pages that are never
  // written cost nothing. Without a sink to take the chunks the output is
  // about the size of the image. When the room cannot be had the output
  // grows as it goes.
  try {
    output_.Reserve(streaming_
                        ? std::min(imageBytes, chunkBytes_) + chunkBytes_ / 4 + kLineHeadBytes
                        : imageBytes);
  } catch (const std::bad_alloc&) {
  }
}

void ScriptWriter::GrowChunk() {
  chunkNow_ = everyLine_ ? 1 : NextStep(sinkBytes_, chunkBytes_);
  flushAt_ = streaming_ ? chunkNow_ : kNever;
  spillAt_ = streaming_ ? std::max(chunkNow_, kLineHeadBytes + 1) : kNever;
}

void ScriptWriter::AppendJumpPlaceholder(std::int32_t target) {
  QUOLVEX_ASSERT(jumps_.size() < static_cast<std::size_t>(kMaxJumps), "jumpCnt < MAX_JUMP_BUF_NUM");
  static constexpr Format kPlaceholder = "xxxxxxxx\n";
  line_.Append(kPlaceholder);
  jumps_.push_back({target, 0});
  lineHasJump_ = true;
}

void ScriptWriter::FinishCommit() {
  if (lineHasJump_ && knownAddresses_ != nullptr && jumps_.size() <= jumpsToPatch_) {
    // The placeholder ends the line, in memory still: a long line keeps its
    // end there until it is committed.
    std::uint32_t offset = 0;
    if (PatchableOffset(*knownAddresses_, jumps_.back().target, offset)) {
      char digits[kDigits];
      PlaceholderDigits(offset, digits);
      std::memcpy(&output_[output_.size() - kJumpPlaceholder.size()], digits, kDigits);
    }
  }
  if (lineInSink_ != 0) {
    // The line is in the sink up to its kept head; the rest follows it.
    const std::string_view rest = output_.view().substr(kLineHeadBytes);
    sink_.Write(rest);
    sinkBytes_ += rest.size();
    lineInSink_ = 0;
    output_.clear();
    line_.MarkCommitted(0);
  }
  if (lineHasJump_) jumps_.back().placeholderOffset = committedEnd() - kJumpPlaceholder.size();
  lineHasJump_ = false;
  if (output_.size() >= flushAt_) Flush();
}

void ScriptWriter::Discard() {
  if (lineHasJump_) jumps_.pop_back();
  lineHasJump_ = false;
  DropPendingLine();
}

void ScriptWriter::DropPendingLine() {
  line_.Clear();
  if (lineInSink_ != 0) {
    sinkBytes_ -= lineInSink_;
    lineInSink_ = 0;
    sink_.Truncate(sinkBytes_);
  }
}

void ScriptWriter::Flush() {
  if (!streaming_ || line_.committed() == 0) return;
  const std::size_t size = line_.committed();
  if (patchKnownJumps_) PatchKnownJumps(size);
  sink_.Write(output_.view().substr(0, size));
  sinkBytes_ += size;
  // What follows the committed text moves to the front: the pending line,
  // empty but for a stop's unfinished one, which is dropped anyway.
  const std::size_t rest = output_.size() - size;
  std::memmove(&output_[0], &output_[size], rest);
  output_.Truncate(rest);
  line_.MarkCommitted(0);
  GrowChunk();
}

// Once a line is longer than every rewrite's signature, no rewrite can
// apply to it any more, and the filters read no further than its head: the
// bytes past the head are needed again only if the line is dropped, and
// then the sink takes them back.
void ScriptWriter::SpillLine() {
  const std::size_t lineStart = line_.committed();
  if (lineInSink_ == 0 && patchKnownJumps_) PatchKnownJumps(lineStart);
  const std::string_view fresh =
      lineInSink_ == 0 ? output_.view() : output_.view().substr(kLineHeadBytes);
  sink_.Write(fresh);
  sinkBytes_ += fresh.size();
  lineInSink_ += fresh.size() - lineStart;
  std::memmove(&output_[0], &output_[lineStart], kLineHeadBytes);
  output_.Truncate(kLineHeadBytes);
  line_.MarkCommitted(0);
  GrowChunk();
}

void ScriptWriter::PatchKnownJumps(std::size_t size) {
  const std::uint64_t start = sinkBytes_;
  for (; firstUnseenJump_ < jumps_.size(); ++firstUnseenJump_) {
    JumpFixup& jump = jumps_[firstUnseenJump_];
    // A committed placeholder follows its line's text, so never starts the
    // output: 0 is the pending line's jump, looked at once it is committed.
    if (jump.placeholderOffset == 0 || jump.placeholderOffset + kDigits > start + size) break;
    if (jump.placeholderOffset < start) continue;  // handed on with a long line already
    std::uint32_t offset = 0;
    if (!PatchableOffset(addresses_, jump.target, offset)) continue;
    char digits[kDigits];
    PlaceholderDigits(offset, digits);
    std::memcpy(&output_[static_cast<std::size_t>(jump.placeholderOffset - start)], digits,
                kDigits);
    jump.patchedEarly = true;
  }
}

void ScriptWriter::Finish() {
  patchKnownJumps_ = false;
  if (knownAddresses_ != nullptr) {
    jumpsPatched_ = std::min(jumpsToPatch_, jumps_.size());
    HandOnTheRest();
    return;
  }
  // The first jump whose target cannot be written stops the run: the jumps
  // before it are patched, and those after it keep their "xxxxxxxx".
  std::size_t stop = jumps_.size();
  std::uint32_t stopOffset = 0;
  bool stopFound = false;
  for (std::size_t k = 0; k < jumps_.size(); ++k) {
    if (jumps_[k].patchedEarly) continue;  // its lookup succeeded, and would again
    stopFound = addresses_.Find(jumps_[k].target, stopOffset);
    jumps_[k].targetOffset = stopOffset;
    if (!stopFound || stopOffset > kMaxPatchedOffset) {
      stop = k;
      break;
    }
  }
  // The placeholders still in memory are written there; then the output is
  // handed on, and the others are written through the sink, in commit
  // order, so in rising output offsets.
  const std::uint64_t inMemory = sinkBytes_;
  for (std::size_t pass = 0; pass < 2; ++pass) {
    SinkPatches patches(sink_, output_);
    for (std::size_t k = 0; k < jumps_.size(); ++k) {
      const JumpFixup& jump = jumps_[k];
      if ((jump.placeholderOffset >= inMemory) != (pass == 0)) continue;
      char digits[kDigits];
      if (k < stop && !jump.patchedEarly) {
        PlaceholderDigits(jump.targetOffset, digits);
      } else if (k > stop && jump.patchedEarly) {
        std::memcpy(digits, kJumpPlaceholder.data(), kDigits);
      } else {
        continue;
      }
      if (pass == 0) {
        std::memcpy(&output_[static_cast<std::size_t>(jump.placeholderOffset - inMemory)], digits,
                    kDigits);
      } else {
        patches.Add(jump.placeholderOffset, digits);
      }
    }
    if (pass == 0) HandOnTheRest();
    patches.Flush();
  }
  jumpsPatched_ = stop;
  if (stop < jumps_.size()) {
    const std::int32_t target = jumps_[stop].target;
    QUOLVEX_ASSERT_FIXUP(stopFound, "j < adrCnt", target);
    QUOLVEX_ASSERT_FIXUP(stopOffset <= kMaxPatchedOffset, "dstAdr <= 99999999", target);
  }
}

void ScriptWriter::FinishAfterStop() {
  patchKnownJumps_ = false;
  HandOnTheRest();
  // Jumps are patched early only as their text is handed on: all of them
  // are in the sink.
  SinkPatches patches(sink_, output_);
  for (const JumpFixup& jump : jumps_) {
    if (jump.patchedEarly) patches.Add(jump.placeholderOffset, kJumpPlaceholder.data());
  }
  patches.Flush();
}

void ScriptWriter::HandOnTheRest() {
  // A stop loses the pending line of the instruction it stopped.
  DropPendingLine();
  if (streaming_) {
    Flush();
  } else {
    sink_.Write(output_.view().substr(0, line_.committed()));
  }
}

void ScriptWriter::PatchJumpsFrom(const AddressMap& known, std::size_t jumpsToPatch) {
  knownAddresses_ = &known;
  jumpsToPatch_ = jumpsToPatch;
  patchKnownJumps_ = false;
  everyLine_ = true;
  GrowChunk();
}

}  // namespace quolvex
