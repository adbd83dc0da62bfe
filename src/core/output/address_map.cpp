#include "core/output/address_map.h"

#include <algorithm>
#include <utility>

#include "core/base/stops.h"

namespace quolvex {

AddressMap::AddressMap(std::int64_t imageSize) {
  // An instruction takes at least one byte, so the image bounds the table:
  // a small scenario reserves little, and a large one never grows it.
  const std::int64_t bytes = std::max<std::int64_t>(imageSize, 0);
  const std::int64_t entries = std::min<std::int64_t>(kMaxInstructions, bytes);
  // Full blocks, plus a block cut short wherever an instruction is 256
  // bytes or longer, which the image allows imageSize / 256 times, or moves
  // the output offset by 64 KiB or more, which the output (at most about
  // 255 bytes for every byte read, from an image list that repeats a long
  // name) allows fewer than imageSize / 256 times.
  const std::int64_t shortBlocks = bytes / 128 + 2;
  blocks_.reserve(static_cast<std::size_t>(entries / std::int64_t{kBlockEntries} + shortBlocks));
  // Not value-initialised: the pages stay untouched until entries fill them.
  capacity_ = static_cast<std::size_t>(entries);
  steps_.reset(new std::uint8_t[capacity_]);             // NOLINT: uninitialised by design
  outputDistances_.reset(new std::uint16_t[capacity_]);  // NOLINT: uninitialised by design
}

void AddressMap::GrowEntries() {
  const std::size_t capacity = std::max<std::size_t>(2 * capacity_, kBlockEntries);
  std::unique_ptr<std::uint8_t[]> steps(new std::uint8_t[capacity]);              // NOLINT
  std::unique_ptr<std::uint16_t[]> outputDistances(new std::uint16_t[capacity]);  // NOLINT
  std::copy(steps_.get(), steps_.get() + count_, steps.get());
  std::copy(outputDistances_.get(), outputDistances_.get() + count_, outputDistances.get());
  steps_ = std::move(steps);
  outputDistances_ = std::move(outputDistances);
  capacity_ = capacity;
}

void AddressMap::PushInNewBlock(std::int32_t imageOffset, std::uint32_t outputOffset) {
  QUOLVEX_ASSERT(count_ < static_cast<std::size_t>(kMaxInstructions), "adrCnt < MAX_ADR_BUF_NUM",
                 26);
  if (count_ == capacity_) GrowEntries();
  blocks_.push_back({imageOffset, outputOffset, static_cast<std::uint32_t>(count_)});
  steps_[count_] = 0;
  outputDistances_[count_] = 0;
  ++count_;
  latestImageOffset_ = static_cast<std::uint32_t>(imageOffset);
  blockOutputOffset_ = outputOffset;
  // The block's room stays within the arrays' too.
  blockRoom_ = std::min(
      {kBlockEntries - 1, static_cast<std::size_t>(kMaxInstructions) - count_, capacity_ - count_});
}

bool AddressMap::Find(std::int32_t imageOffset, std::uint32_t& outputOffset) const {
  // The last block that starts at or before the target holds it, if any.
  auto block =
      std::upper_bound(blocks_.begin(), blocks_.end(), imageOffset,
                       [](std::int32_t target, const Block& b) { return target < b.imageOffset; });
  if (block == blocks_.begin()) return false;
  --block;
  const std::size_t last = block + 1 == blocks_.end() ? count_ : (block + 1)->firstEntry;
  const std::int64_t distance = std::int64_t{imageOffset} - block->imageOffset;
  std::int64_t start = 0;  // of entry k, from the block's first
  for (std::size_t k = block->firstEntry; k < last && start <= distance; ++k) {
    start += steps_[k];
    if (start == distance) {
      outputOffset = block->outputOffset + outputDistances_[k];
      return true;
    }
  }
  return false;
}

bool AddressMap::Reader::Next(AddressEntry& entry) {
  if (entry_ >= map_.count_) return false;
  if (block_ + 1 < map_.blocks_.size() && map_.blocks_[block_ + 1].firstEntry == entry_) ++block_;
  const Block& block = map_.blocks_[block_];
  if (entry_ == block.firstEntry) start_ = block.imageOffset;
  start_ += map_.steps_[entry_];
  entry = {start_, block.outputOffset + map_.outputDistances_[entry_]};
  ++entry_;
  return true;
}

std::vector<AddressEntry> AddressMap::entries() const {
  std::vector<AddressEntry> all;
  all.reserve(count_);
  Reader reader(*this);
  for (AddressEntry entry{}; reader.Next(entry);) all.push_back(entry);
  return all;
}

}  // namespace quolvex
