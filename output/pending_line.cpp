#include "output/pending_line.h"

#include <charconv>

#include "output/line_rewrites.h"

namespace quolvex {

void PendingLine::Arg::AppendTo(std::string& line) const {
  if (isText_) {
    line.append(text_);
    return;
  }
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, number_);
  line.append(digits, result.ptr);
}

void PendingLine::Append(std::string_view format, const Arg* args, const Arg* argsEnd) {
  const Arg* arg = args;
  std::size_t at = 0;
  while (at < format.size()) {
    const std::size_t percent = format.find('%', at);
    if (percent == std::string_view::npos) {
      line_.append(format.substr(at));
      break;
    }
    line_.append(format.substr(at, percent - at));
    if (format[percent + 1] == '%') {
      line_.push_back('%');
    } else if (arg != argsEnd) {
      (arg++)->AppendTo(line_);
    }
    at = percent + 2;
  }
  ApplyLineRewrites(line_);
}

}  // namespace quolvex
