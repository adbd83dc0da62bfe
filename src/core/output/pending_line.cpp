#include "core/output/pending_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quolvex {

namespace {

// Copies a literal run in whole chunks (the format's text is padded for
// it) to `out`, which has room for the chunks; returns the run's end. The
// first chunk is copied whatever the run's length, as most runs are one
// chunk or less.
char* CopyRun(const char* literal, std::size_t run, char* out) {
  std::memcpy(out, literal, Format::kChunk);
  for (std::size_t at = Format::kChunk; at < run; at += Format::kChunk) {
    std::memcpy(out + at, literal + at, Format::kChunk);
  }
  return out + run;
}

// The room for a format's literal text, a number for every directive and
// the last chunk's overrun.
std::size_t RoomFor(const Format& format) {
  return format.literalBytes() + format.directives() * PendingLine::kLongestNumber + Format::kChunk;
}

}  // namespace

// The format was split when it was built: each literal run is copied in
// whole chunks, with no search for the next '%'. Room is taken once for
// the literal text and the numbers; a text argument takes its own, after
// which the rest is taken again.
void PendingLine::AppendFormatted(const Format& format, const FormatArg* args,
                                  const FormatArg* argsEnd) {
  const char* literal = format.text();
  const std::size_t directives = format.directives();
  const std::size_t present = std::min<std::size_t>(directives, argsEnd - args);
  char* out = CopyRun(literal, format.run(0), buffer_.Room(RoomFor(format)));
  literal += format.run(0);
  for (std::size_t k = 0; k < directives; ++k) {
    if (k < present) {
      const FormatArg& arg = args[k];
      if (!arg.isText()) {
        out = std::to_chars(out, out + PendingLine::kLongestNumber, arg.number()).ptr;
      } else {
        buffer_.End(out);
        buffer_.append(arg.text());
        out = buffer_.Room(RoomFor(format));
      }
    }
    out = CopyRun(literal, format.run(k + 1), out);
    literal += format.run(k + 1);
  }
  buffer_.End(out);
  EndPiece();
}

}  // namespace quolvex
