#include "core/output/pending_line.h"

#include <charconv>
#include <cstring>

namespace quolvex {

void FormatArg::AppendTo(TextBuffer& buffer) const {
  if (isText_) {
    buffer.append(std::string_view(text_, size_));
    return;
  }
  constexpr std::size_t kLongestNumber = 11;  // "-2147483648"
  char* const room = buffer.Room(kLongestNumber);
  buffer.End(std::to_chars(room, room + kLongestNumber, number_).ptr);
}

// The format was split when it was built: each literal run is copied in
// whole chunks (the text is padded for it), with no search for the next '%'.
void PendingLine::Append(const Format& format, const FormatArg* args, const FormatArg* argsEnd) {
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
