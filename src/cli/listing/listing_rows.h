// The rows of "quolvex --list": the listing's fields and texts as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quolvex/convert.h"

namespace quolvex {

// Formats each row as "%08x %08u %02x" (start offset, output offset,
// opcode), then, if it has text, a tab and the text escaped, then a line
// feed; and hands the rows to `flush` in pieces of about 64 KiB. Whatever
// `flush` throws stops the listing.
//
// The escaping goes by character, so that it can be undone: a byte 81-9F
// or E0-FC followed by a byte 40-7E or 80-FC is one two-byte character and
// stands as it is (its second byte may be a '\'); every other byte stands
// alone, where '\' is written "\\", a line feed "\n", and a lead byte
// without its second byte "\xHH". Each row's text is read afresh; a lead
// byte that ends one piece of a row pairs with the first byte of the next.
class ListingRows final : public ListingSink {
 public:
  using Flush = void (*)(std::string_view rows, void* context);
  ListingRows(Flush flush, void* context) : flush_(flush), context_(context) {}

  void BeginRow(std::int32_t imageOffset, std::uint32_t outputOffset, std::uint8_t opcode) override;
  void RowText(std::string_view piece) override;
  void EndRow() override;
  // Hands on the rows not handed on yet.
  void Finish();

 private:
  void Escape(unsigned char byte);
  void LoneLead();

  Flush flush_;
  void* context_;
  std::string rows_;
  bool rowHasText_ = false;
  int lead_ = -1;  // a lead byte waiting for its second byte, or -1
};

}  // namespace quolvex
