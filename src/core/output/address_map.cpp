#include "core/output/address_map.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/stops.h"

namespace quolvex {

AddressMap::AddressMap(std::int64_t imageSize) {
  // An instruction takes at least one byte and a jump or call at least five
  // (the opcode and its 32-bit target), so the image bounds both tables: a
  // small scenario reserves little, and a large one never grows a table.
  const std::int64_t bytes = std::max<std::int64_t>(imageSize, 0);
  const std::int64_t entries = std::min<std::int64_t>(kMaxInstructions, bytes);
  const std::int64_t jumps = std::min<std::int64_t>(kMaxJumps, bytes / kLeastJumpBytes);
  // Full blocks, plus a block cut short wherever an instruction is 256
  // bytes or longer, which the image allows imageSize / 256 times, or moves
  // the output offset by 64 KiB or more, which the output (at most about
  // 255 bytes for every byte read, from an image list that repeats a long
  // name) allows fewer than imageSize / 256 times.
  const std::int64_t shortBlocks = bytes / 128 + 2;
  blocks_.reserve(static_cast<std::size_t>(entries / std::int64_t{kBlockEntries} + shortBlocks));
  steps_.reserve(static_cast<std::size_t>(entries));
  dstDistances_.reserve(static_cast<std::size_t>(entries));
  jumps_.reserve(static_cast<std::size_t>(jumps));
}

void AddressMap::PushInNewBlock(std::int32_t imageOffset, std::uint32_t outputOffset) {
  QUOLVEX_ASSERT(steps_.size() < static_cast<std::size_t>(kMaxInstructions),
                 "adrCnt < MAX_ADR_BUF_NUM");
  blocks_.push_back({imageOffset, outputOffset, static_cast<std::uint32_t>(steps_.size())});
  steps_.push_back(0);
  dstDistances_.push_back(0);
  latestImageOffset_ = static_cast<std::uint32_t>(imageOffset);
  blockOutputOffset_ = outputOffset;
  blockRoom_ =
      std::min(kBlockEntries - 1, static_cast<std::size_t>(kMaxInstructions) - steps_.size());
}

void AddressMap::AddJump(std::int32_t target) {
  QUOLVEX_ASSERT(jumps_.size() < static_cast<std::size_t>(kMaxJumps), "jumpCnt < MAX_JUMP_BUF_NUM");
  jumps_.push_back({target, 0});
}

bool AddressMap::Find(std::int32_t imageOffset, std::uint32_t& outputOffset) const {
  // The last block that starts at or before the target holds it, if any.
  auto block =
      std::upper_bound(blocks_.begin(), blocks_.end(), imageOffset,
                       [](std::int32_t target, const Block& b) { return target < b.imageOffset; });
  if (block == blocks_.begin()) return false;
  --block;
  const std::size_t last = block + 1 == blocks_.end() ? steps_.size() : (block + 1)->firstEntry;
  const std::int64_t distance = std::int64_t{imageOffset} - block->imageOffset;
  std::int64_t start = 0;  // of entry k, from the block's first
  for (std::size_t k = block->firstEntry; k < last && start <= distance; ++k) {
    start += steps_[k];
    if (start == distance) {
      outputOffset = block->outputOffset + dstDistances_[k];
      return true;
    }
  }
  return false;
}

std::vector<AddressEntry> AddressMap::entries() const {
  std::vector<AddressEntry> all;
  all.reserve(steps_.size());
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const std::size_t last = b + 1 == blocks_.size() ? steps_.size() : blocks_[b + 1].firstEntry;
    std::int32_t start = blocks_[b].imageOffset;
    for (std::size_t k = blocks_[b].firstEntry; k < last; ++k) {
      start += steps_[k];
      all.push_back({start, blocks_[b].outputOffset + dstDistances_[k]});
    }
  }
  return all;
}

namespace {

constexpr std::size_t kDigits = 8;

// The eight digits of a patched placeholder.
void PlaceholderDigits(std::uint32_t offset, char (&digits)[kDigits]) {
  for (std::size_t digit = kDigits; digit-- > 0;) {
    digits[digit] = static_cast<char>('0' + offset % 10);
    offset /= 10;
  }
}

}  // namespace

void AddressMap::PatchKnownJumps(TextBuffer& text, std::uint64_t textStart, std::size_t textSize) {
  for (; firstUnseenJump_ < jumps_.size(); ++firstUnseenJump_) {
    JumpFixup& jump = jumps_[firstUnseenJump_];
    // A committed placeholder follows its line's text, so never starts the
    // output: 0 is the pending line's jump, looked at once it is committed.
    if (jump.placeholderOffset == 0 || jump.placeholderOffset + kDigits > textStart + textSize) {
      break;
    }
    if (jump.placeholderOffset < textStart) continue;  // handed on with a long line already
    std::uint32_t offset = 0;
    if (!Find(jump.target, offset) || offset > kMaxPatchedOffset) continue;
    char digits[kDigits];
    PlaceholderDigits(offset, digits);
    std::memcpy(&text[static_cast<std::size_t>(jump.placeholderOffset - textStart)], digits,
                kDigits);
    jump.patchedEarly = true;
  }
}

void AddressMap::UnpatchEarlyJumps(std::size_t first, ScriptSink& sink) {
  for (std::size_t k = first; k < jumps_.size(); ++k) {
    if (jumps_[k].patchedEarly) {
      sink.Overwrite(jumps_[k].placeholderOffset, kJumpPlaceholder.substr(0, kDigits));
    }
  }
}

void AddressMap::PatchJumps(TextBuffer& unwritten, std::uint64_t unwrittenStart, ScriptSink* sink) {
  for (std::size_t k = 0; k < jumps_.size(); ++k) {
    const JumpFixup& jump = jumps_[k];
    if (jump.patchedEarly) continue;  // its lookup succeeded, and would again
    std::uint32_t offset = 0;
    const bool found = Find(jump.target, offset);
    // The run stops here, and the jumps after this one keep their "xxxxxxxx".
    if ((!found || offset > kMaxPatchedOffset) && sink != nullptr) {
      UnpatchEarlyJumps(k + 1, *sink);
    }
    QUOLVEX_ASSERT_FIXUP(found, "j < adrCnt", jump.target);
    QUOLVEX_ASSERT_FIXUP(offset <= kMaxPatchedOffset, "dstAdr <= 99999999", jump.target);
    char digits[kDigits];
    PlaceholderDigits(offset, digits);
    // Chunks end only between committed lines, but a placeholder that
    // straddled one would be patched on both sides all the same.
    std::size_t inSink = 0;
    if (jump.placeholderOffset < unwrittenStart) {
      inSink = static_cast<std::size_t>(
          std::min<std::uint64_t>(kDigits, unwrittenStart - jump.placeholderOffset));
      sink->Overwrite(jump.placeholderOffset, std::string_view(digits, inSink));
    }
    for (std::size_t d = inSink; d < kDigits; ++d) {
      unwritten[static_cast<std::size_t>(jump.placeholderOffset + d - unwrittenStart)] = digits[d];
    }
  }
}

}  // namespace quolvex
