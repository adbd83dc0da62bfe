// The scenario image and its cursor. Every byte the converter decodes is
// taken here, and every take checks the image bound first: a read past the
// end is malformed data and ends the run with the error stop.
//
// The image is either all in memory or read from a source through a window
// that the bound checks refill: the bytes from the cursor on move to the
// window's front and the source fills the rest. Decoding reads forward
// only, so the bytes behind the cursor are never needed again, and a
// 64 MiB scenario converts through a 1 MiB window that stays in the cache
// instead of 64 MiB of fresh pages that the system must zero first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quolvex/convert.h"

namespace quolvex {

class Image {
 public:
  // The whole scenario, in memory that outlives the image.
  explicit Image(std::string_view bytes);
  // The scenario that `source` gives, through a window of `windowBytes`
  // (at least 64, so that the header is in the first one). A window grows
  // when one text needs more. Until a quarter of the image read exceeds
  // 64 KiB, a refill fills less of the window: a quarter of what has been
  // read, so that a small scenario touches few pages of it.
  Image(ScenarioSource& source, std::size_t windowBytes);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();

  std::int64_t size() const { return size_; }

  // The byte at the cursor, not consumed.
  std::uint8_t Peek() {
    if (cursor >= end_) Refill(std::int64_t{cursor} + 1);
    return *At(cursor);
  }

  std::uint8_t ReadByte() {
    const std::uint8_t b = Peek();
    ++cursor;
    return b;
  }

  // Consumes `count` bytes and returns where they start, valid until the
  // next read.
  const std::uint8_t* Take(std::int32_t count) {
    const std::int64_t takenEnd = std::int64_t{cursor} + count;
    if (takenEnd > end_) Refill(takenEnd);
    const std::uint8_t* start = At(cursor);
    cursor += count;
    return start;
  }

  // The eight bytes at the cursor, least significant first, when the window
  // holds them; false, and `word` untouched, when it does not. The cursor
  // stays.
  bool PeekWord(std::uint64_t& word) const {
    if (std::int64_t{cursor} + 8 > end_) return false;
    const std::uint8_t* p = At(cursor);
    // Written out, so that the compiler makes it one load.
    word = std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 |
           std::uint64_t{p[3]} << 24 | std::uint64_t{p[4]} << 32 | std::uint64_t{p[5]} << 40 |
           std::uint64_t{p[6]} << 48 | std::uint64_t{p[7]} << 56;
    return true;
  }

  // Four bytes at the cursor, least significant first, signed.
  std::int32_t ReadInt32() {
    const std::uint8_t* p = Take(4);
    const std::uint32_t word =
        p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(word);
  }

  // The bytes in the window from the cursor on, at least one; the cursor
  // stays. The image may go on beyond them: see ExtendWindow.
  std::string_view Window() {
    if (cursor >= end_) Refill(std::int64_t{cursor} + 1);
    return {reinterpret_cast<const char*>(At(cursor)), static_cast<std::size_t>(end_ - cursor)};
  }

  // Brings more of the image into the window, at least a byte more from the
  // cursor on and, when the window holds nothing but those, twice as many;
  // false when the window already reaches the end of the image.
  bool ExtendWindow() { return end_ < size_ && Fill(end_ + 1); }

  // Position of the next byte to read. It moves forward only, but for the
  // one move back from the header to the code start, which the first
  // window holds.
  std::int32_t cursor = 0;
  // Offset of the first instruction; base of jump and call targets.
  std::int32_t codeStart = 0;

 private:
  const std::uint8_t* At(std::int64_t offset) const { return window_ + (offset - start_); }
  // Makes the window reach `needEnd`, or stops the run.
  void Refill(std::int64_t needEnd);
  // Makes the window reach `needEnd` if the image does; false if not.
  bool Fill(std::int64_t needEnd);
  [[noreturn]] static void ShortRead();

  ScenarioSource* source_ = nullptr;  // null for an image all in memory
  std::uint8_t* window_;              // the image's bytes from offset start_ to end_
  std::size_t capacity_ = 0;          // the window's room, with a source
  std::int64_t start_ = 0;
  std::int64_t end_;
  std::int64_t size_;
};

}  // namespace quolvex
