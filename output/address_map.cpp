/*
 * Pairs source offsets of instructions with output offsets, collects jump targets, and finally
 * writes the matching output offsets over the jumps' placeholders. Patching comes last because a
 * jump may aim at a later instruction.
 */
#include "output/address_map.h"

#include <algorithm>
#include <limits>

#include "stops.h"

namespace quolvex {

AddressMap::AddressMap() {
  adr_.reserve(MAX_ADR_BUF_NUM);
  jumps_.reserve(MAX_JUMP_BUF_NUM);
}

void AddressMap::SeenPushAdr(std::int32_t srcAdr, std::size_t dstAdr) {
  QUOLVEX_ASSERT(adr_.size() < static_cast<std::size_t>(MAX_ADR_BUF_NUM),
                 "adrCnt < MAX_ADR_BUF_NUM");
  // An offset past 32 bits can never be patched; saturating keeps it too big.
  const auto dst = static_cast<std::uint32_t>(
      std::min<std::size_t>(dstAdr, std::numeric_limits<std::uint32_t>::max()));
  adr_.push_back({srcAdr, dst});
}

void AddressMap::SeenPushAdrJump(std::int32_t target) {
  QUOLVEX_ASSERT(jumps_.size() < static_cast<std::size_t>(MAX_JUMP_BUF_NUM),
                 "jumpCnt < MAX_JUMP_BUF_NUM");
  // The 0 holds the place until the jump's line is committed; discarding the line drops the entry.
  jumps_.push_back({target, 0});
}

void AddressMap::SeenCalcAdr(std::string& out) const {
  for (const JumpEntry& jump : jumps_) {
    // Start offsets rise strictly, so a binary search finds the one match.
    const auto found = std::lower_bound(
        adr_.begin(), adr_.end(), jump.srcJumpAdr,
        [](const AdrEntry& entry, std::int32_t target) { return entry.srcAdr < target; });
    // lower_bound may land on the next higher start, so equality is checked too.
    QUOLVEX_ASSERT(found != adr_.end() && found->srcAdr == jump.srcJumpAdr, "j < adrCnt");
    std::uint32_t offset = found->dstAdr;
    QUOLVEX_ASSERT(offset <= kMaxPatchedOffset, "dstAdr <= 99999999");
    // Fills eight places from the right: 1234 becomes 00001234, and the text keeps its length.
    for (int digit = 7; digit >= 0; --digit) {
      out[jump.dstJumpAdr + static_cast<std::size_t>(digit)] = static_cast<char>('0' + offset % 10);
      offset /= 10;
    }
  }
}

}  // namespace quolvex
