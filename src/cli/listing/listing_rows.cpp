#include "cli/listing/listing_rows.h"

#include <cstdio>

namespace quolvex {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

// The escaping pairs only what Shift_JIS itself defines as a two-byte
// character: lead bytes 81-9F and E0-FC, second bytes 40-7E and 80-FC, so
// that a reader of the listing can undo it by that standard rule. (The
// conversion's character grid takes 80-9F and E0-FF as lead bytes, wider,
// because the scenario's own texts are read that way; a row shows the
// script's bytes, whoever wrote them.)
bool IsListingLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

bool IsListingSecondByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7e) || (byte >= 0x80 && byte <= 0xfc);
}

}  // namespace

void ListingRows::BeginRow(std::int32_t imageOffset, std::uint32_t outputOffset,
                           std::uint8_t opcode) {
  char fields[40];
  const int length =
      std::snprintf(fields, sizeof fields, "%08x %08u %02x", static_cast<unsigned>(imageOffset),
                    static_cast<unsigned>(outputOffset), static_cast<unsigned>(opcode));
  rows_.append(fields, static_cast<std::size_t>(length));
  rowHasText_ = false;
  lead_ = -1;
}

void ListingRows::RowText(std::string_view piece) {
  if (piece.empty()) return;
  if (!rowHasText_) rows_.push_back('\t');
  rowHasText_ = true;
  for (const char ch : piece) Escape(static_cast<unsigned char>(ch));
  if (rows_.size() >= kPieceBytes) Finish();
}

void ListingRows::Escape(unsigned char byte) {
  if (lead_ >= 0) {
    if (IsListingSecondByte(byte)) {
      rows_.push_back(static_cast<char>(lead_));
      rows_.push_back(static_cast<char>(byte));
      lead_ = -1;
      return;
    }
    LoneLead();
  }
  if (IsListingLeadByte(byte)) {
    lead_ = byte;
  } else if (byte == '\\') {
    rows_.append("\\\\");
  } else if (byte == '\n') {
    rows_.append("\\n");
  } else {
    rows_.push_back(static_cast<char>(byte));
  }
}

void ListingRows::LoneLead() {
  static constexpr char kDigits[] = "0123456789abcdef";
  const char escaped[] = {'\\', 'x', kDigits[lead_ >> 4], kDigits[lead_ & 0xf]};
  rows_.append(escaped, sizeof escaped);
  lead_ = -1;
}

void ListingRows::EndRow() {
  if (lead_ >= 0) LoneLead();
  rows_.push_back('\n');
  if (rows_.size() >= kPieceBytes) Finish();
}

void ListingRows::Finish() {
  if (!rows_.empty()) flush_(rows_, context_);
  rows_.clear();
}

}  // namespace quolvex
