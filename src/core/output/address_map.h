// The address map (every decoded instruction's start offset and the output
// length at that moment) and the jump fix-up list (every committed jump
// line's target and placeholder), and the pass that resolves placeholders.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "quolvex/convert.h"
#include "core/output/text_buffer.h"

namespace quolvex {

constexpr std::int32_t kMaxInstructions = 10000000;
constexpr std::int32_t kMaxJumps = 10000;

// The placeholder that ends a jump line until the fix-up pass.
constexpr std::string_view kJumpPlaceholder = "xxxxxxxx\n";
// Eight digits: the largest output offset a placeholder can hold.
constexpr std::size_t kMaxPatchedOffset = 99999999;

struct AddressEntry {
  std::int32_t imageOffset;    // start offset of the instruction in the image
  std::uint32_t outputOffset;  // output length when its decoding began (saturated)
};

struct JumpFixup {
  std::int32_t target;              // target start offset in the image
  std::uint64_t placeholderOffset;  // output offset of the first 'x'; 0 until committed
  bool patchedEarly = false;        // patched before its text was handed on
};

// The address map is stored compactly: entries are grouped in blocks that
// hold their first entry's offsets in full and, for every entry, its
// instruction's distance from the entry before (one byte) and its output
// offset's distance from the block's first (16 bits). A block ends after 64
// entries, or early when a distance would not fit: after an instruction of
// 256 bytes or more, or 64 KiB of output. That is about three bytes an
// entry instead of eight, and a lookup is a binary search over the blocks
// and a short scan of one.
//
// Why not a plain sorted vector of AddressEntry: replaying a decode into each
// (`quolvex_bench tables`), the 64 MiB mix's 2.2 M entries take 6.8 MiB here
// against 17.1 MiB, and 5 M one-byte instructions 15.2 MiB against 38.1 MiB,
// in less time (half the pages to touch or fewer). The memory matters: a
// conversion is meant to need at most 16 MiB beyond its input, and a
// scenario of one-byte instructions has an entry for every byte. The tests
// check the map against the plain sorted list.
class AddressMap {
 public:
  // Reserves every table for the most that a scenario of `imageSize` bytes
  // can fill, up to the limits. The pages are not touched until used.
  explicit AddressMap(std::int64_t imageSize);

  // Called for every instruction: the common case, an entry that joins the
  // latest block, is inline.
  void RecordInstruction(std::int32_t imageOffset, std::uint64_t outputOffset) {
    // An offset past 32 bits can never be patched; saturating keeps it too big.
    const auto dst = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(outputOffset, std::numeric_limits<std::uint32_t>::max()));
    // Start offsets rise and output offsets never fall, so the step from the
    // latest start and the distance from the block's output are non-negative.
    const std::uint32_t step = static_cast<std::uint32_t>(imageOffset) - latestImageOffset_;
    const std::uint32_t dstDistance = dst - blockOutputOffset_;
    if (blockRoom_ != 0 && step <= kMaxStep && dstDistance <= kMaxDstDistance) {
      --blockRoom_;
      latestImageOffset_ = static_cast<std::uint32_t>(imageOffset);
      steps_.push_back(static_cast<std::uint8_t>(step));
      dstDistances_.push_back(static_cast<std::uint16_t>(dstDistance));
      return;
    }
    PushInNewBlock(imageOffset, dst);
  }
  void AddJump(std::int32_t target);
  void CompleteLatestJump(std::uint64_t placeholderOffset) {
    jumps_.back().placeholderOffset = placeholderOffset;
  }
  void DropLatestJump() { jumps_.pop_back(); }

  // Patches, in `text` (the output from offset `textStart` on, about to be
  // handed on), the placeholders of the jumps committed since the last
  // call whose targets have been decoded already: their lines then need no
  // patch in the sink. A target decoded is never decoded again, so the
  // digits are those the fix-up pass would write.
  void PatchKnownJumps(TextBuffer& text, std::uint64_t textStart, std::size_t textSize);
  // Turns the placeholders patched early from jump `first` on back into
  // "xxxxxxxx" through `sink`: what a stop leaves unpatched.
  void UnpatchEarlyJumps(std::size_t first, ScriptSink& sink);

  // Overwrites every placeholder not patched early with its target's output
  // offset, in commit order: in `unwritten`, the output from offset `unwrittenStart` on that
  // has not gone to `sink` yet, or else through `sink` (null when all of
  // the output is unwritten). A target it cannot patch stops the run with
  // an assertion that names it.
  void PatchJumps(TextBuffer& unwritten, std::uint64_t unwrittenStart, ScriptSink* sink);

  std::int32_t instructionCount() const { return static_cast<std::int32_t>(steps_.size()); }
  std::int32_t jumpCount() const { return static_cast<std::int32_t>(jumps_.size()); }
  // Every entry in decode order, spelled out.
  std::vector<AddressEntry> entries() const;
  const std::vector<JumpFixup>& jumps() const { return jumps_; }
  // The bytes the map's entries take (the jump list aside).
  std::size_t memoryBytes() const {
    return blocks_.size() * sizeof(Block) +
           steps_.size() * (sizeof(std::uint8_t) + sizeof(std::uint16_t));
  }

 private:
  static constexpr std::size_t kBlockEntries = 64;
  static constexpr std::uint32_t kMaxStep = 0xFF;
  static constexpr std::uint32_t kMaxDstDistance = 0xFFFF;
  // The shortest jump or call: the opcode and a 32-bit target.
  static constexpr std::int64_t kLeastJumpBytes = 5;

  struct Block {
    std::int32_t imageOffset;
    std::uint32_t outputOffset;
    std::uint32_t firstEntry;
  };

  // Starts a block with the entry; stops the run if the map is full.
  void PushInNewBlock(std::int32_t imageOffset, std::uint32_t outputOffset);
  // The output offset of the entry whose start offset is `imageOffset`, if any.
  bool Find(std::int32_t imageOffset, std::uint32_t& outputOffset) const;

  std::vector<Block> blocks_;
  // For every entry: how far its start lies past the entry before (0 for a
  // block's first), and how far its output offset lies past its block's.
  std::vector<std::uint8_t> steps_;
  std::vector<std::uint16_t> dstDistances_;
  // The latest entry's start, the latest block's output offset, and how
  // many more entries the block may take (none before the first block, and
  // none once the map is full).
  std::uint32_t latestImageOffset_ = 0;
  std::uint32_t blockOutputOffset_ = 0;
  std::size_t blockRoom_ = 0;
  std::vector<JumpFixup> jumps_;
  std::size_t firstUnseenJump_ = 0;  // PatchKnownJumps has looked at the jumps before it
};

}  // namespace quolvex
