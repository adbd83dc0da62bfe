/*
 * Builds escaped text rows in one buffer and passes it to the callback whenever it reaches 64 KiB.
 * The caller brackets each row's texts with BeginRow and EndRow, and calls Finish last to hand on
 * the remainder.
 */
#include "cli/listing_rows.h"

#include <cstdio>

namespace quolvex {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

}  // namespace

void ListingRows::BeginRow(std::int32_t imageOffset, std::uint32_t outputOffset,
                           std::uint8_t opcode) {
  // At most 8 + 1 + 10 + 1 + 2 characters and the terminator, so 40 bytes never truncate.
  char fields[40];
  const int length =
      std::snprintf(fields, sizeof fields, "%08x %08u %02x", static_cast<unsigned>(imageOffset),
                    static_cast<unsigned>(outputOffset), static_cast<unsigned>(opcode));
  rows_.append(fields, static_cast<std::size_t>(length));
  rowHasText_ = false;
}

void ListingRows::RowText(std::string_view piece) {
  if (piece.empty()) return;
  if (!rowHasText_) rows_.push_back('\t');
  rowHasText_ = true;
  for (const char ch : piece) {
    if (ch == '\\') {
      rows_.append("\\\\");
    } else if (ch == '\n') {
      rows_.append("\\n");
    } else {
      rows_.push_back(ch);
    }
  }
  // This can cut a row in two; rowHasText_ outlives the flush, so the rest gets no second tab.
  if (rows_.size() >= kPieceBytes) Finish();
}

void ListingRows::EndRow() {
  rows_.push_back('\n');
  if (rows_.size() >= kPieceBytes) Finish();
}

void ListingRows::Finish() {
  if (!rows_.empty()) flush_(rows_, context_);
  rows_.clear();
}

}  // namespace quolvex
