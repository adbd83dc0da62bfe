#include "core/output/jump_fixups.h"

#include <algorithm>
#include <cstring>

#include "core/base/stops.h"

namespace quolvex {
namespace {

// The shortest jump or call: the opcode and a 32-bit target.
constexpr std::int64_t kLeastJumpBytes = 5;

}  // namespace

void WritePlaceholderDigits(std::uint32_t offset, char* digits) {
  for (std::size_t digit = kPlaceholderDigits; digit-- > 0;) {
    digits[digit] = static_cast<char>('0' + offset % 10);
    offset /= 10;
  }
}

JumpFixups::JumpFixups(std::int64_t imageSize, bool patchEarly) : patchEarly_(patchEarly) {
  // The image bounds the list: a small scenario reserves little, and a
  // large one never grows it.
  jumps_.reserve(static_cast<std::size_t>(
      std::min<std::int64_t>(kMaxJumps, std::max<std::int64_t>(imageSize, 0) / kLeastJumpBytes)));
}

void JumpFixups::AddPending(std::int32_t target) {
  QUOLVEX_ASSERT(jumps_.size() < static_cast<std::size_t>(kMaxJumps), "jumpCnt < MAX_JUMP_BUF_NUM",
                 70);
  jumps_.push_back({target, 0});
  linePending_ = true;
}

void JumpFixups::DiscardPending() {
  if (linePending_) jumps_.pop_back();
  linePending_ = false;
}

void JumpFixups::PatchKnownTargets(const AddressMap& addresses, TextBuffer& text,
                                   std::uint64_t textStart, std::size_t size) {
  for (; firstUnseen_ < jumps_.size(); ++firstUnseen_) {
    JumpFixup& jump = jumps_[firstUnseen_];
    // A committed placeholder follows its line's text, so never starts the
    // output: 0 is the pending line's jump, looked at once it is committed.
    if (jump.placeholderOffset == 0 ||
        jump.placeholderOffset + kPlaceholderDigits > textStart + size) {
      break;
    }
    if (jump.placeholderOffset < textStart) continue;  // handed on with a long line already
    std::uint32_t offset = 0;
    if (!addresses.Find(jump.target, offset) || offset > kMaxPatchedOffset) continue;
    WritePlaceholderDigits(offset,
                           &text[static_cast<std::size_t>(jump.placeholderOffset - textStart)]);
    jump.patchedEarly = true;
  }
}

void JumpFixups::FindTargets(const AddressMap& addresses) {
  patched_ = jumps_.size();
  for (std::size_t k = 0; k < jumps_.size(); ++k) {
    JumpFixup& jump = jumps_[k];
    if (jump.patchedEarly) continue;  // its lookup succeeded, and would again
    if (!addresses.Find(jump.target, jump.targetOffset) || jump.targetOffset > kMaxPatchedOffset) {
      patched_ = k;
      return;
    }
  }
}

bool JumpFixups::PassDigits(std::size_t k, char* digits) const {
  const JumpFixup& jump = jumps_[k];
  if (k < patched_ && !jump.patchedEarly) {
    WritePlaceholderDigits(jump.targetOffset, digits);
    return true;
  }
  if (k > patched_ && jump.patchedEarly) {
    std::memcpy(digits, kJumpPlaceholder.data(), kPlaceholderDigits);
    return true;
  }
  return false;
}

void JumpFixups::PatchInMemory(TextBuffer& text, std::uint64_t textStart) const {
  for (std::size_t k = 0; k < jumps_.size(); ++k) {
    const std::uint64_t at = jumps_[k].placeholderOffset;
    if (at >= textStart) PassDigits(k, &text[static_cast<std::size_t>(at - textStart)]);
  }
}

void JumpFixups::PatchInSink(SinkPatches& patches, std::uint64_t textStart) const {
  // In commit order, so in rising output offsets.
  for (std::size_t k = 0; k < jumps_.size(); ++k) {
    char digits[kPlaceholderDigits];
    if (jumps_[k].placeholderOffset < textStart && PassDigits(k, digits)) {
      patches.Add(jumps_[k].placeholderOffset, digits);
    }
  }
  patches.Flush();
}

void JumpFixups::AssertAllFound(const AddressMap& addresses) const {
  if (patched_ == jumps_.size()) return;
  const std::int32_t target = jumps_[patched_].target;
  std::uint32_t offset = 0;
  const bool found = addresses.Find(target, offset);
  QUOLVEX_ASSERT_FIXUP(found, "j < adrCnt", 219, target);
  QUOLVEX_ASSERT_FIXUP(offset <= kMaxPatchedOffset, "dstAdr <= 99999999", 220, target);
}

void JumpFixups::TurnBackEarlyPatches(SinkPatches& patches) const {
  for (const JumpFixup& jump : jumps_) {
    if (jump.patchedEarly) patches.Add(jump.placeholderOffset, kJumpPlaceholder.data());
  }
  patches.Flush();
}

}  // namespace quolvex
