// The rows of "quolvex --list": the listing's fields and texts as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quolvex/convert.h"

namespace quolvex {

// Formats each row as "%08x %08u %02x" (start offset, output offset,
// opcode), then, if it has text, a tab and the text with each '\' written
// as "\\" and each line feed as "\n", then a line feed; and hands the rows
// to `flush` in pieces of about 64 KiB.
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
  Flush flush_;
  void* context_;
  std::string rows_;
  bool rowHasText_ = false;
};

}  // namespace quolvex
