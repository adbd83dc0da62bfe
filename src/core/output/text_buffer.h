// A growable run of bytes for the output script and the text operands.
// Appending is inline and checks for room once: the bytes are written
// straight into the room behind the text, which is never zeroed for them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace quolvex {

class TextBuffer {
 public:
  TextBuffer() : base_(&storage_[0]) {}
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {base_, size_}; }
  char& operator[](std::size_t at) { return base_[at]; }

  void clear() { size_ = 0; }
  // Keeps the first `size` bytes, `size` being at most size().
  void Truncate(std::size_t size) { size_ = size; }
  // Capacity for `bytes` bytes in all, so that the text grows without moving.
  void Reserve(std::size_t bytes) { storage_.reserve(bytes); }

  // Room for `count` more bytes behind the text. What is written there
  // joins the text through Extend or End; the next Room may move it.
  char* Room(std::size_t count) {
    if (room_ - size_ < count) MakeRoom(count);
    return base_ + size_;
  }
  void Extend(std::size_t count) { size_ += count; }
  // Makes `end`, a place in the room, the end of the text.
  void End(const char* end) { size_ = static_cast<std::size_t>(end - base_); }

  void push_back(char ch) {
    *Room(1) = ch;
    ++size_;
  }
  // Moved rather than copied, so that `bytes` may come from this buffer.
  void append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memmove(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void assign(std::string_view bytes) {
    clear();
    append(bytes);
  }

 private:
  void MakeRoom(std::size_t count);

  std::string storage_;  // its size is the room; the text is its first size_ bytes
  char* base_;           // storage_'s bytes
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

}  // namespace quolvex
