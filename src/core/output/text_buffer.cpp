#include "core/output/text_buffer.h"

#include <algorithm>
#include <utility>

namespace quolvex {
namespace {

// Fresh room is zeroed by the string, which touches its pages: within the
// capacity reserved it grows a little at a time, so that pages are touched
// only shortly before they are written.
constexpr std::size_t kLargestStep = std::size_t{1} << 20;
constexpr std::size_t kSmallestRoom = 64;

}  // namespace

void TextBuffer::WriteOver(char* bytes, std::size_t size, std::size_t head,
                           const std::int32_t* frontier) {
  base_ = bytes;
  size_ = 0;
  room_ = 0;
  lentSize_ = size;
  lentHead_ = head;
  frontier_ = frontier;
}

void TextBuffer::UseStorage() {
  base_ = &storage_[0];
  room_ = storage_.size();
}

void TextBuffer::MakeRoom(std::size_t count) {
  if (frontier_ != nullptr) {
    // The frontier has moved on since the room was last measured.
    room_ = std::min(lentHead_ + static_cast<std::size_t>(*frontier_), lentSize_);
    if (room_ - size_ >= count) return;
    // The text would overtake the reader: it moves out of the lent bytes.
    // Should there be no memory for it, it stays where it was, whole.
    std::string own;
    own.reserve(std::max(lentSize_, size_ + count));
    own.assign(base_, size_);
    storage_ = std::move(own);
    frontier_ = nullptr;
    UseStorage();
  }
  const std::size_t room = storage_.size();
  const std::size_t step = std::min(std::max(room, kSmallestRoom), kLargestStep);
  const std::size_t need = size_ + count;
  std::size_t grown = std::max(need, room + step);
  // Stay within the capacity while the need fits: past it the string moves.
  if (need <= storage_.capacity()) grown = std::min(grown, storage_.capacity());
  storage_.resize(grown);
  UseStorage();
}

std::string TextBuffer::Release() {
  storage_.resize(size_);
  size_ = 0;
  std::string text = std::move(storage_);
  storage_.clear();
  UseStorage();
  return text;
}

}  // namespace quolvex
