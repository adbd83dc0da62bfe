// The scenario image and its cursor. Every byte the converter decodes is
// taken here, and every take checks the image bound first: a read past the
// end is malformed data and ends the run with the error stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quolvex {

class Image {
 public:
  explicit Image(std::string_view bytes)
      : data_(reinterpret_cast<const std::uint8_t*>(bytes.data())),
        size_(static_cast<std::int64_t>(bytes.size())) {}

  std::int64_t size() const { return size_; }

  // The byte at the cursor, not consumed.
  std::uint8_t Peek() const {
    if (cursor >= size_) ShortRead();
    return data_[cursor];
  }

  std::uint8_t ReadByte() {
    const std::uint8_t b = Peek();
    ++cursor;
    return b;
  }

  // Consumes `count` bytes and returns where they start.
  const std::uint8_t* Take(std::int32_t count) {
    if (static_cast<std::int64_t>(cursor) + count > size_) ShortRead();
    const std::uint8_t* start = data_ + cursor;
    cursor += count;
    return start;
  }

  // The bytes from the cursor to the end of the image, at least one; the
  // cursor stays.
  std::string_view Rest() const {
    if (cursor >= size_) ShortRead();
    return {reinterpret_cast<const char*>(data_ + cursor),
            static_cast<std::size_t>(size_ - cursor)};
  }

  // Four bytes at the cursor, least significant first, signed.
  std::int32_t ReadInt32() {
    const std::int32_t value = Int32At(cursor);
    cursor += 4;
    return value;
  }

  // The four bytes at `offset`, least significant first; the cursor stays.
  std::int32_t Int32At(std::int64_t offset) const;

  // Position of the next byte to read. Only moves forward.
  std::int32_t cursor = 0;
  // Offset of the first instruction; base of jump and call targets.
  std::int32_t codeStart = 0;

 private:
  [[noreturn]] static void ShortRead();

  const std::uint8_t* data_;
  std::int64_t size_;
};

}  // namespace quolvex
