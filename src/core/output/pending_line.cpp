#include "core/output/pending_line.h"

#include <charconv>
#include <cstring>

#include "core/output/line_rewrites.h"

namespace quolvex {

void PendingLine::Arg::AppendTo(TextBuffer& buffer) const {
  if (isText_) {
    buffer.append(std::string_view(text_, size_));
    return;
  }
  constexpr std::size_t kLongestNumber = 11;  // "-2147483648"
  char* const room = buffer.Room(kLongestNumber);
  buffer.End(std::to_chars(room, room + kLongestNumber, number_).ptr);
}

void PendingLine::EndPiece() { ApplyLineRewrites(buffer_, committed_); }

// Formats are short, so their literal characters are copied one at a time
// into room for the rest of the format: cheaper than a call to copy each run
// between conversions.
void PendingLine::Append(std::string_view format, const Arg* args, const Arg* argsEnd) {
  const Arg* arg = args;
  std::size_t at = 0;
  while (at < format.size()) {
    char* out = buffer_.Room(format.size() - at);
    for (; at < format.size() && format[at] != '%'; ++at) *out++ = format[at];
    buffer_.End(out);
    if (at == format.size()) break;
    // "%%" is a percent sign; any other letter takes the next argument.
    if (at + 1 < format.size() && format[at + 1] == '%') {
      buffer_.push_back('%');
    } else if (arg != argsEnd) {
      (arg++)->AppendTo(buffer_);
    }
    at += 2;
  }
  EndPiece();
}

// Each run is copied in whole chunks, with no search for the next '%'.
// Realistic mix under callgrind: the forms' lines took 119 million
// instructions through the parse above and take 93 million split; the
// assignments 105 and 89 million; the whole run 1,564 and 1,511 million.
void PendingLine::AppendSplit(const Format& format, const Arg* args, const Arg* argsEnd) {
  const char* literal = format.text();
  for (std::size_t k = 0;; ++k) {
    const std::size_t run = format.run(k);
    char* const out = buffer_.Room(run + Format::kChunk);
    for (std::size_t at = 0; at < run; at += Format::kChunk) {
      std::memcpy(out + at, literal + at, Format::kChunk);
    }
    buffer_.End(out + run);
    literal += run;
    if (k == format.directives()) break;
    if (args + k < argsEnd) args[k].AppendTo(buffer_);
  }
  EndPiece();
}

}  // namespace quolvex
