#include "text_buffer.h"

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
  storage_.resize(std::max(size_ + count, room + step));
}

std::string TextBuffer::Release() {
  storage_.resize(size_);
  size_ = 0;
  return std::move(storage_);
}

}  // namespace quolvex
