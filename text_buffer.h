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
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {storage_.data(), size_}; }
  char& operator[](std::size_t at) { return storage_[at]; }

  void clear() { size_ = 0; }
  // Keeps the first `size` bytes, `size` being at most size().
  void Truncate(std::size_t size) { size_ = size; }
  // Capacity for `bytes` bytes in all, so that the text grows without moving.
  void Reserve(std::size_t bytes) { storage_.reserve(bytes); }

  // Room for `count` more bytes behind the text. What is written there
  // joins the text through Extend or End; the next Room may move it.
  char* Room(std::size_t count) {
    if (storage_.size() - size_ < count) MakeRoom(count);
    return &storage_[size_];
  }
  void Extend(std::size_t count) { size_ += count; }
  // Makes `end`, a place in the room, the end of the text.
  void End(const char* end) { size_ = static_cast<std::size_t>(end - storage_.data()); }

  void push_back(char ch) {
    *Room(1) = ch;
    ++size_;
  }
  void append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void assign(std::string_view bytes) {
    clear();
    append(bytes);
  }

  // The text as a string, leaving the buffer empty; the bytes are not copied.
  std::string Release();

 private:
  void MakeRoom(std::size_t count);

  std::string storage_;  // its size is the room; the text is its first size_ bytes
  std::size_t size_ = 0;
};

}  // namespace quolvex
