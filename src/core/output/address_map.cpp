#include "output/address_map.h"

#include <algorithm>
#include <limits>

#include "stops.h"

namespace quolvex {

AddressMap::AddressMap(std::int64_t imageSize) {
  // Full blocks, plus a block cut short wherever an instruction moves the
  // image or the output offset by 64 KiB or more: the image allows that
  // imageSize / 64 Ki times, the output (at most about 255 bytes for every
  // byte read, from an image list that repeats a long name) fewer than
  // imageSize / 256 times.
  const std::int64_t shortBlocks = imageSize / 128 + 2;
  blocks_.reserve(static_cast<std::size_t>(MAX_ADR_BUF_NUM / kBlockEntries + shortBlocks));
  deltas_.reserve(MAX_ADR_BUF_NUM);
  jumps_.reserve(MAX_JUMP_BUF_NUM);
}

void AddressMap::PushInNewBlock(std::int32_t srcAdr, std::uint32_t dstAdr) {
  QUOLVEX_ASSERT(deltas_.size() < static_cast<std::size_t>(MAX_ADR_BUF_NUM),
                 "adrCnt < MAX_ADR_BUF_NUM");
  blocks_.push_back({srcAdr, dstAdr, static_cast<std::uint32_t>(deltas_.size())});
  deltas_.push_back(0);
}

void AddressMap::SeenPushAdrJump(std::int32_t target) {
  QUOLVEX_ASSERT(jumps_.size() < static_cast<std::size_t>(MAX_JUMP_BUF_NUM),
                 "jumpCnt < MAX_JUMP_BUF_NUM");
  jumps_.push_back({target, 0});
}

bool AddressMap::Find(std::int32_t srcAdr, std::uint32_t& dstAdr) const {
  // The last block that starts at or before the target holds it, if any.
  auto block =
      std::upper_bound(blocks_.begin(), blocks_.end(), srcAdr,
                       [](std::int32_t target, const Block& b) { return target < b.srcAdr; });
  if (block == blocks_.begin()) return false;
  --block;
  const std::size_t last = block + 1 == blocks_.end() ? deltas_.size() : (block + 1)->firstEntry;
  const std::int64_t distance = std::int64_t{srcAdr} - block->srcAdr;
  for (std::size_t k = block->firstEntry; k < last; ++k) {
    if (SrcDistance(deltas_[k]) == distance) {
      dstAdr = block->dstAdr + DstDistance(deltas_[k]);
      return true;
    }
  }
  return false;
}

std::vector<AdrEntry> AddressMap::entries() const {
  std::vector<AdrEntry> all;
  all.reserve(deltas_.size());
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const std::size_t last = b + 1 == blocks_.size() ? deltas_.size() : blocks_[b + 1].firstEntry;
    for (std::size_t k = blocks_[b].firstEntry; k < last; ++k) {
      all.push_back({blocks_[b].srcAdr + static_cast<std::int32_t>(SrcDistance(deltas_[k])),
                     blocks_[b].dstAdr + DstDistance(deltas_[k])});
    }
  }
  return all;
}

void AddressMap::SeenCalcAdr(TextBuffer& out) const {
  for (const JumpEntry& jump : jumps_) {
    std::uint32_t offset = 0;
    QUOLVEX_ASSERT(Find(jump.srcJumpAdr, offset), "j < adrCnt");
    QUOLVEX_ASSERT(offset <= kMaxPatchedOffset, "dstAdr <= 99999999");
    for (int digit = 7; digit >= 0; --digit) {
      out[jump.dstJumpAdr + static_cast<std::size_t>(digit)] = static_cast<char>('0' + offset % 10);
      offset /= 10;
    }
  }
}

}  // namespace quolvex
