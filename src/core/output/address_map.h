// The address map: every decoded instruction's start offset in the image
// and the output offset at which its text begins, recorded in decode order
// and looked up by start offset.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace quolvex {

constexpr std::int32_t kMaxInstructions = 10000000;

struct AddressEntry {
  std::int32_t imageOffset;    // start offset of the instruction in the image
  std::uint32_t outputOffset;  // output length when its decoding began (saturated)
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
// Why not a plain sorted vector of AddressEntry: a conversion is meant to
// need at most 16 MiB beyond its input, and a scenario of one-byte
// instructions has an entry for every byte; 5 M of them take 15 MiB here
// against 38 MiB (`quolvex_bench tables`), in less time. The tests check
// the map against the plain sorted list.
class AddressMap {
 public:
  // Reserves every table for the most that a scenario of `imageSize` bytes
  // can fill, up to the limits. The pages are not touched until used.
  explicit AddressMap(std::int64_t imageSize);

  // Called for every instruction: the common case, an entry that joins the
  // latest block, is inline.
  void RecordInstruction(std::int32_t imageOffset, std::uint64_t outputOffset) {
    // An offset past 32 bits can never be patched; saturating keeps it too big.
    const auto output = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(outputOffset, std::numeric_limits<std::uint32_t>::max()));
    // Start offsets rise and output offsets never fall, so the step from the
    // latest start and the distance from the block's output are non-negative.
    const std::uint32_t step = static_cast<std::uint32_t>(imageOffset) - latestImageOffset_;
    const std::uint32_t outputDistance = output - blockOutputOffset_;
    // Both distances in range in one test; the stores come last, as a
    // byte's store could otherwise make every member be read again.
    if (((step & ~kMaxStep) | (outputDistance & ~kMaxOutputDistance)) == 0 && blockRoom_ != 0) {
      const std::size_t entry = count_;
      std::uint8_t* const steps = steps_.get();
      std::uint16_t* const outputDistances = outputDistances_.get();
      --blockRoom_;
      latestImageOffset_ = static_cast<std::uint32_t>(imageOffset);
      count_ = entry + 1;
      outputDistances[entry] = static_cast<std::uint16_t>(outputDistance);
      steps[entry] = static_cast<std::uint8_t>(step);
      return;
    }
    PushInNewBlock(imageOffset, output);
  }
  // The output offset of the entry whose start offset is `imageOffset`, if any.
  bool Find(std::int32_t imageOffset, std::uint32_t& outputOffset) const;

  std::int32_t instructionCount() const { return static_cast<std::int32_t>(count_); }

  // Reads the entries in decode order, one at a time.
  class Reader {
   public:
    explicit Reader(const AddressMap& map) : map_(map) {}
    // The next entry; false after the last.
    bool Next(AddressEntry& entry);

   private:
    const AddressMap& map_;
    std::size_t entry_ = 0;
    std::size_t block_ = 0;
    std::int32_t start_ = 0;
  };
  // Every entry in decode order, spelled out.
  std::vector<AddressEntry> entries() const;
  // The bytes the map's entries take.
  std::size_t memoryBytes() const {
    return blocks_.size() * sizeof(Block) + count_ * (sizeof(std::uint8_t) + sizeof(std::uint16_t));
  }

 private:
  static constexpr std::size_t kBlockEntries = 64;
  static constexpr std::uint32_t kMaxStep = 0xFF;
  static constexpr std::uint32_t kMaxOutputDistance = 0xFFFF;
  static_assert(((kMaxStep + 1) & kMaxStep) == 0 &&
                    ((kMaxOutputDistance + 1) & kMaxOutputDistance) == 0,
                "RecordInstruction tests the distances as masks");

  struct Block {
    std::int32_t imageOffset;
    std::uint32_t outputOffset;
    std::uint32_t firstEntry;
  };

  // Starts a block with the entry; stops the run if the map is full.
  void PushInNewBlock(std::int32_t imageOffset, std::uint32_t outputOffset);
  // Room for twice as many entries, should the image's bound not hold them.
  void GrowEntries();
  std::vector<Block> blocks_;
  // For every entry: how far its start lies past the entry before (0 for a
  // block's first), and how far its output offset lies past its block's.
  // Plain arrays, not vectors: a block's room, which the common entry
  // tests anyway, is kept within them, and an entry is two stores.
  std::unique_ptr<std::uint8_t[]> steps_;
  std::unique_ptr<std::uint16_t[]> outputDistances_;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  // The latest entry's start, the latest block's output offset, and how
  // many more entries the block may take (none before the first block, and
  // none once the map is full).
  std::uint32_t latestImageOffset_ = 0;
  std::uint32_t blockOutputOffset_ = 0;
  std::size_t blockRoom_ = 0;
};

}  // namespace quolvex
