// The address map and the jump fix-up pass, driven directly; whole
// conversions through them are in fixup_test.cpp.
#include "core/output/address_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/output/text_buffer.h"
#include "core/stops.h"

namespace quolvex::testing {
namespace {

// Past 4 GiB of output a placeholder is still patched where it stands, and
// a target there saturates into the assertion rather than wrapping round
// to a small offset.
TEST(FixUp, OutputOffsetsPastFourGiBAreNeverCutShort) {
  constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
  AddressMap map(100);
  map.RecordInstruction(0, 0);
  map.RecordInstruction(5, 40);
  map.RecordInstruction(10, kFourGiB + 7);
  map.AddJump(5);
  map.CompleteLatestJump(kFourGiB + 3);
  TextBuffer unwritten;  // the output from offset 2^32 on
  unwritten.assign("abcxxxxxxxx\n");
  map.PatchJumps(unwritten, kFourGiB, nullptr);
  EXPECT_EQ(unwritten.view(), "abc00000040\n");
  map.AddJump(10);
  map.CompleteLatestJump(kFourGiB + 3);
  try {
    map.PatchJumps(unwritten, kFourGiB, nullptr);
    ADD_FAILURE() << "patched " << unwritten.view();
  } catch (const AssertionStop& stop) {
    EXPECT_STREQ(stop.expression, "dstAdr <= 99999999");
  }
}

// The plain form of the map, a sorted list of entries searched by binary
// search, is the reference: random runs of offsets whose steps range from
// nothing to far beyond 16 bits, 8 bits on either side included, and
// output offsets beyond 32 bits, which saturate.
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
    AddressMap map(1 << 30);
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
    // Jumps to starts with output offsets of eight digits, then one to an
    // offset that is no start (one past a start, or before the first).
    TextBuffer out;
    std::vector<std::uint32_t> expected;
    for (int k = 0; k < 200; ++k) {
      const AddressEntry& target = plain[random() % plain.size()];
      if (target.outputOffset > kMaxPatchedOffset) continue;
      map.AddJump(target.imageOffset);
      map.CompleteLatestJump(out.size());
      out.append(kJumpPlaceholder);
      expected.push_back(target.outputOffset);
    }
    const std::int32_t miss = random() % 2 == 0 ? plain.front().imageOffset - 1
                                                : plain[random() % plain.size()].imageOffset + 1;
    const bool isStart = std::binary_search(
        plain.begin(), plain.end(), AddressEntry{miss, 0},
        [](const AddressEntry& a, const AddressEntry& b) { return a.imageOffset < b.imageOffset; });
    map.AddJump(miss);
    map.CompleteLatestJump(out.size());
    out.append(kJumpPlaceholder);
    bool stopped = false;
    try {
      map.PatchJumps(out, 0, nullptr);
    } catch (const AssertionStop& stop) {
      stopped = true;
      EXPECT_STREQ(stop.expression, "j < adrCnt");
    }
    EXPECT_EQ(stopped, !isStart);
    for (std::size_t k = 0; k < expected.size(); ++k) {
      char digits[10];
      std::snprintf(digits, sizeof digits, "%08u\n", static_cast<unsigned>(expected[k]));
      ASSERT_EQ(out.view().substr(9 * k, 9), digits) << "round " << round << " jump " << k;
    }
  }
}

}  // namespace
}  // namespace quolvex::testing
