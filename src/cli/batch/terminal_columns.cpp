/*
 * Counts by the first byte of each character, without checking that the text is valid UTF-8.
 */
#include "cli/batch/terminal_columns.h"

namespace quolvex {
namespace {

bool IsContinuationByte(char ch) { return (static_cast<unsigned char>(ch) & 0xc0) == 0x80; }

}  // namespace

std::size_t TerminalColumns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (IsContinuationByte(text[k])) continue;
    columns += static_cast<unsigned char>(text[k]) >= 0xe0 ? 2 : 1;
  }
  return columns;
}

std::string_view LastTerminalColumns(std::string_view text, std::size_t columns) {
  std::size_t start = 0;
  // A wide character that does not fit whole is dropped: of two wide characters, 3 columns keep
  // only the last, which takes 2.
  while (start < text.size() && TerminalColumns(text.substr(start)) > columns) {
    ++start;
    while (start < text.size() && IsContinuationByte(text[start])) ++start;
  }
  return text.substr(start);
}

}  // namespace quolvex
