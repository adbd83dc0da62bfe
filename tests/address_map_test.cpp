// The address map, driven directly; whole conversions through it and the
// jump fix-up pass are in fixup_test.cpp.
#include "core/output/address_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quolvex::testing {
namespace {

// Past 4 GiB of output an entry's offset saturates, so that a jump to it
// can never be written as a small offset that wraps round.
TEST(AddressMap, OutputOffsetsPastFourGiBSaturate) {
  constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
  AddressMap map(100);
  map.RecordInstruction(0, 0);
  map.RecordInstruction(5, 40);
  map.RecordInstruction(10, kFourGiB + 7);
  std::uint32_t offset = 0;
  ASSERT_TRUE(map.Find(5, offset));
  EXPECT_EQ(offset, 40u);
  ASSERT_TRUE(map.Find(10, offset));
  EXPECT_EQ(offset, 0xFFFFFFFFu);
}

// The plain form of the map, a sorted list of entries searched by binary
// search, is the reference: random runs of offsets whose steps range from
// nothing to far beyond 16 bits, 8 bits on either side included, output
// offsets beyond 32 bits, which saturate, and more entries than the map was
// reserved for.
TEST(AddressMap, AgreesWithASortedListOfEntries) {
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    const auto step = [&](std::uint32_t small) -> std::uint64_t {
      switch (random() % 16) {
        case 0:
          return 65535 + random() % 3;
        case 1:
          return 65536 + random() % 300000;
        case 2:
          return 254 + random() % 4;
        default:
          return random() % small;
      }
    };
    std::vector<AddressEntry> plain;
    // Every other round the map is reserved for a 16-byte image, whose room
    // the entries outgrow.
    AddressMap map(round % 2 == 0 ? 1 << 30 : 16);
    std::int64_t imageOffset = random() % 1000;
    std::uint64_t outputOffset = round % 4 == 0 ? 0xFFFF0000u : 0;
    const int count = 1 + static_cast<int>(random() % 3000);
    for (int k = 0; k < count; ++k) {
      map.RecordInstruction(static_cast<std::int32_t>(imageOffset), outputOffset);
      const auto saturated =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(outputOffset, 0xFFFFFFFFu));
      plain.push_back({static_cast<std::int32_t>(imageOffset), saturated});
      imageOffset += 1 + static_cast<std::int64_t>(step(40));
      outputOffset += step(80);
    }
    ASSERT_EQ(map.instructionCount(), count);
    const std::vector<AddressEntry> entries = map.entries();
    ASSERT_EQ(entries.size(), plain.size());
    for (std::size_t k = 0; k < plain.size(); ++k) {
      ASSERT_EQ(entries[k].imageOffset, plain[k].imageOffset) << k;
      ASSERT_EQ(entries[k].outputOffset, plain[k].outputOffset) << k;
    }
    // Every start is found with its offset; an offset between two starts,
    // or before the first, is not.
    for (int k = 0; k < 200; ++k) {
      const AddressEntry& target = plain[random() % plain.size()];
      std::uint32_t offset = 0;
      ASSERT_TRUE(map.Find(target.imageOffset, offset)) << target.imageOffset;
      ASSERT_EQ(offset, target.outputOffset) << target.imageOffset;
      const std::int32_t miss =
          random() % 2 == 0 ? plain.front().imageOffset - 1 : target.imageOffset + 1;
      const bool isStart = std::binary_search(plain.begin(), plain.end(), AddressEntry{miss, 0},
                                              [](const AddressEntry& a, const AddressEntry& b) {
                                                return a.imageOffset < b.imageOffset;
                                              });
      EXPECT_EQ(map.Find(miss, offset), isStart) << miss;
    }
  }
}

}  // namespace
}  // namespace quolvex::testing
