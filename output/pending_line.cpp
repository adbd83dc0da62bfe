#include "output/pending_line.h"

#include <charconv>

#include "output/line_rewrites.h"

namespace quolvex {

void PendingLine::Arg::AppendTo(std::string& buffer) const {
  if (isText_) {
    buffer.append(text_);
    return;
  }
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, number_);
  buffer.append(digits, result.ptr);
}

void PendingLine::EndPiece() { ApplyLineRewrites(buffer_, committed_); }

// Formats are short, so their literal characters are added one at a time:
// cheaper than a call to append for every run between conversions.
void PendingLine::Append(std::string_view format, const Arg* args, const Arg* argsEnd) {
  const Arg* arg = args;
  for (std::size_t at = 0; at < format.size(); ++at) {
    if (format[at] != '%') {
      buffer_.push_back(format[at]);
      continue;
    }
    ++at;
    if (at < format.size() && format[at] == '%') {
      buffer_.push_back('%');
    } else if (arg != argsEnd) {
      (arg++)->AppendTo(buffer_);
    }
  }
  EndPiece();
}

}  // namespace quolvex
