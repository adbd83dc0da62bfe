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

#include "text_buffer.h"

namespace quolvex {

constexpr std::int32_t MAX_ADR_BUF_NUM = 10000000;
constexpr std::int32_t MAX_JUMP_BUF_NUM = 10000;

// The placeholder that ends a jump line until the fix-up pass.
constexpr std::string_view kJumpPlaceholder = "xxxxxxxx\n";
// Eight digits: the largest output offset a placeholder can hold.
constexpr std::size_t kMaxPatchedOffset = 99999999;

struct AdrEntry {
  std::int32_t srcAdr;   // start offset of the instruction in the image
  std::uint32_t dstAdr;  // output length when its decoding began (saturated)
};

struct JumpEntry {
  std::int32_t srcJumpAdr;  // target start offset in the image
  std::size_t dstJumpAdr;   // output offset of the first 'x'; 0 until committed
};

// The address map is stored compactly: entries are grouped in blocks that
// hold their first entry's offsets in full and, for every entry, its two
// offsets as 16-bit distances from those. A block ends after 64 entries, or
// early when a distance would not fit. That is about four bytes an entry
// instead of eight, and a lookup is a binary search over the blocks and a
// short scan of one.
class AddressMap {
 public:
  // Reserves every table at full capacity for a scenario of `imageSize`
  // bytes. The pages are not touched, so a small scenario stays small.
  explicit AddressMap(std::int64_t imageSize);

  // Called for every instruction: the common case, an entry that joins the
  // latest block, is inline.
  void SeenPushAdr(std::int32_t srcAdr, std::size_t dstAdr) {
    // An offset past 32 bits can never be patched; saturating keeps it too big.
    const auto dst = static_cast<std::uint32_t>(
        std::min<std::size_t>(dstAdr, std::numeric_limits<std::uint32_t>::max()));
    // Start offsets rise and output offsets never fall, so both distances
    // from the block's first entry are non-negative.
    if (!blocks_.empty() && deltas_.size() < static_cast<std::size_t>(MAX_ADR_BUF_NUM)) {
      const Block& block = blocks_.back();
      const std::int64_t srcDistance = std::int64_t{srcAdr} - block.srcAdr;
      const std::int64_t dstDistance = std::int64_t{dst} - block.dstAdr;
      if (deltas_.size() - block.firstEntry < kBlockEntries && srcDistance <= kMaxDistance &&
          dstDistance <= kMaxDistance) {
        deltas_.push_back(static_cast<Distances>(srcDistance | dstDistance << 16));
        return;
      }
    }
    PushInNewBlock(srcAdr, dst);
  }
  void SeenPushAdrJump(std::int32_t target);
  void CompleteLatestJump(std::size_t placeholderOffset) {
    jumps_.back().dstJumpAdr = placeholderOffset;
  }
  void DropLatestJump() { jumps_.pop_back(); }

  // Overwrites every placeholder in `out` with its target's output offset.
  void SeenCalcAdr(TextBuffer& out) const;

  std::int32_t adrCnt() const { return static_cast<std::int32_t>(deltas_.size()); }
  std::int32_t jumpCnt() const { return static_cast<std::int32_t>(jumps_.size()); }
  // Every entry in decode order, spelled out.
  std::vector<AdrEntry> entries() const;
  const std::vector<JumpEntry>& jumps() const { return jumps_; }

 private:
  static constexpr std::size_t kBlockEntries = 64;
  static constexpr std::int64_t kMaxDistance = 0xFFFF;

  struct Block {
    std::int32_t srcAdr;
    std::uint32_t dstAdr;
    std::uint32_t firstEntry;
  };
  // An entry's two distances in one word, the start offset's in the low
  // half: built in a register and stored once.
  using Distances = std::uint32_t;
  static std::uint32_t SrcDistance(Distances d) { return d & 0xFFFF; }
  static std::uint32_t DstDistance(Distances d) { return d >> 16; }

  // Starts a block with the entry; stops the run if the map is full.
  void PushInNewBlock(std::int32_t srcAdr, std::uint32_t dstAdr);
  // The output offset of the entry whose start offset is `srcAdr`, if any.
  bool Find(std::int32_t srcAdr, std::uint32_t& dstAdr) const;

  std::vector<Block> blocks_;
  std::vector<Distances> deltas_;
  std::vector<JumpEntry> jumps_;
};

}  // namespace quolvex
