// The listing's cutting of a conversion's output into rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/output/address_map.h"
#include "quolvex/convert.h"

namespace quolvex {

constexpr std::uint32_t kSaturatedOffset = 0xFFFFFFFF;

// A rewritable sink that keeps nothing but the script's size: the first
// pass's.
class ScriptSize final : public ScriptSink {
 public:
  void Write(std::string_view bytes) override { size_ += bytes.size(); }
  bool Rewritable() const override { return true; }
  void Overwrite(std::uint64_t, std::string_view) override {}
  void ReadBack(std::uint64_t, char* into, std::size_t size) override {
    std::memset(into, 0, size);
  }
  void Truncate(std::uint64_t size) override { size_ = size; }
  std::uint64_t size() const { return size_; }

 private:
  std::uint64_t size_ = 0;
};

// Receives the second pass's output and its instructions, and hands on the
// rows: each instruction's text is the output from its output offset to
// the next instruction's (the last one's to the end of the script), as the
// first pass found them. Bytes outside those are a line that is taken back
// later (a long line handed on before it was dropped) and are left out.
class RowCutter final : public ScriptSink {
 public:
  RowCutter(const AddressMap& entries, std::uint64_t scriptSize, ListingSink& rows)
      : entries_(entries), scriptSize_(scriptSize), rows_(rows) {
    hasNext_ = entries_.Next(next_);
  }

  // The instruction at `imageOffset` has been read, with its opcode: its row
  // begins. False when the first pass found no such instruction there.
  bool BeginRow(std::int32_t imageOffset, std::uint8_t opcode) {
    EndRow();
    if (!hasNext_ || next_.imageOffset != imageOffset) return false;
    const AddressEntry entry = next_;
    hasNext_ = entries_.Next(next_);
    rowStart_ = entry.outputOffset;
    rowEnd_ = std::min<std::uint64_t>(hasNext_ ? next_.outputOffset : scriptSize_, scriptSize_);
    if (entry.outputOffset == kSaturatedOffset || rowEnd_ < rowStart_) rowEnd_ = rowStart_;
    rows_.BeginRow(imageOffset, entry.outputOffset, opcode);
    rowOpen_ = true;
    return true;
  }

  void Write(std::string_view bytes) override {
    const std::uint64_t start = written_;
    written_ += bytes.size();
    if (!rowOpen_) return;
    const std::uint64_t from = std::max(start, rowStart_);
    const std::uint64_t to = std::min(written_, rowEnd_);
    if (from < to) {
      rows_.RowText(bytes.substr(static_cast<std::size_t>(from - start),
                                 static_cast<std::size_t>(to - from)));
    }
  }
  bool Rewritable() const override { return true; }
  // Every jump is patched before its text is handed on: nothing is
  // rewritten.
  void Overwrite(std::uint64_t, std::string_view) override {}
  void ReadBack(std::uint64_t, char* into, std::size_t size) override {
    std::memset(into, 0, size);
  }
  void Truncate(std::uint64_t size) override { written_ = size; }

  void EndRow() {
    if (rowOpen_) rows_.EndRow();
    rowOpen_ = false;
  }

 private:
  AddressMap::Reader entries_;
  AddressEntry next_{};
  bool hasNext_ = false;
  std::uint64_t scriptSize_;
  ListingSink& rows_;
  bool rowOpen_ = false;
  std::uint64_t rowStart_ = 0;
  std::uint64_t rowEnd_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace quolvex
