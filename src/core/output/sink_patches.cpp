#include "core/output/sink_patches.h"

#include <cstring>
#include <string_view>

namespace quolvex {
namespace {

// A stretch is read and written whole when it holds at least kLeastGroup
// patches, none farther than kLargestGap from the one before, within
// kLargestStretch bytes. A system call costs about as much as copying a few
// KiB, so for two patches or far-apart ones a write each is cheaper.
constexpr std::size_t kLeastGroup = 3;
constexpr std::uint64_t kLargestGap = std::uint64_t{4} << 10;
constexpr std::uint64_t kLargestStretch = std::uint64_t{64} << 10;

}  // namespace

void SinkPatches::Add(std::uint64_t offset, const char* bytes) {
  if (!group_.empty()) {
    const std::uint64_t start = group_.front().offset;
    const std::uint64_t previousEnd = group_.back().offset + kPatchBytes;
    if (offset + kPatchBytes - start > kLargestStretch || offset - previousEnd > kLargestGap) {
      Flush();
    }
  }
  Patch patch{offset, {}};
  std::memcpy(patch.bytes, bytes, kPatchBytes);
  group_.push_back(patch);
}

void SinkPatches::Flush() {
  if (group_.size() < kLeastGroup) {
    for (const Patch& patch : group_) {
      sink_.Overwrite(patch.offset, std::string_view(patch.bytes, kPatchBytes));
    }
    group_.clear();
    return;
  }
  const std::uint64_t start = group_.front().offset;
  const auto size = static_cast<std::size_t>(group_.back().offset + kPatchBytes - start);
  stretch_.resize(size);
  sink_.ReadBack(start, stretch_.data(), size);
  for (const Patch& patch : group_) {
    std::memcpy(&stretch_[static_cast<std::size_t>(patch.offset - start)], patch.bytes,
                kPatchBytes);
  }
  sink_.Overwrite(start, std::string_view(stretch_.data(), size));
  group_.clear();
}

}  // namespace quolvex
