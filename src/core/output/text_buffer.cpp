#include "core/output/text_buffer.h"

#include <algorithm>

namespace quolvex {
namespace {

// Fresh room is zeroed by the string, which touches its pages: within the
// capacity reserved it grows a little at a time, so that pages are touched
// only shortly before they are written.
constexpr std::size_t kLargestStep = std::size_t{1} << 20;
constexpr std::size_t kSmallestRoom = 64;

}  // namespace

void TextBuffer::MakeRoom(std::size_t count) {
  const std::size_t room = storage_.size();
  const std::size_t step = std::min(std::max(room, kSmallestRoom), kLargestStep);
  const std::size_t need = size_ + count;
  std::size_t grown = std::max(need, room + step);
  // Stay within the capacity while the need fits: past it the string moves.
  if (need <= storage_.capacity()) grown = std::min(grown, storage_.capacity());
  storage_.resize(grown);
  base_ = &storage_[0];
  room_ = storage_.size();
}

}  // namespace quolvex
