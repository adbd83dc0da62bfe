// A growable run of bytes for the output script and the text operands.
// Appending is inline and checks for room once: the bytes are written
// straight into the room behind the text, which is never zeroed for them.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // `bytes` may overlap the room: text that is written over its own source
  // is copied from just behind, or just in front of, where it goes.
  void append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memmove(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void assign(std::string_view bytes) {
    clear();
    append(bytes);
  }

  // Writes the text over the `size` bytes at `bytes`, which someone else
  // owns and reads from `head` on, instead of into memory of its own: room
  // reaches up to `head + *frontier`, the first byte the reader may still
  // need, and the frontier only moves forward. When the text would pass it,
  // the text moves to memory of its own, reserved for `size` bytes, and
  // leaves `bytes` alone from then on. Call on an empty buffer.
  void WriteOver(char* bytes, std::size_t size, std::size_t head, const std::int32_t* frontier);
  // Whether the text still stands in the bytes given to WriteOver.
  bool writingOver() const { return frontier_ != nullptr; }

  // The text as a string, leaving the buffer empty; the bytes are not
  // copied. Not while writing over another's bytes.
  std::string Release();

 private:
  void MakeRoom(std::size_t count);
  void UseStorage();

  std::string storage_;  // its size is the room; the text is its first size_ bytes
  char* base_;           // where the text stands: in storage_, or over lent bytes
  std::size_t size_ = 0;
  std::size_t room_ = 0;
  std::size_t lentSize_ = 0;
  std::size_t lentHead_ = 0;
  const std::int32_t* frontier_ = nullptr;  // set while writing over lent bytes
};

}  // namespace quolvex
