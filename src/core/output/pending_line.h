// The pending line: the output text of the instruction being decoded,
// assembled piece by piece and later committed or discarded as a whole.
// It has no capacity limit and no piece is ever cut.
//
// The line is kept at the end of the output buffer, behind the committed
// text: committing it moves the mark between the two, discarding it cuts the
// buffer back to the mark, and nothing is ever copied from one to the other.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/output/format.h"
#include "core/output/line_rewrites.h"
#include "core/output/text_buffer.h"

namespace quolvex {

class PendingLine {
 public:
  // `buffer` holds the committed output; the line grows behind it.
  explicit PendingLine(TextBuffer& buffer) : buffer_(buffer), committed_(buffer.size()) {}
  PendingLine(const PendingLine&) = delete;
  PendingLine& operator=(const PendingLine&) = delete;

  // Formats one piece, adds it to the line and applies the line rewrites.
  // Missing arguments leave their directives out.
  // The most bytes that a number's directive writes: "-2147483648".
  static constexpr std::size_t kLongestNumber = 11;
  static constexpr std::size_t kMostInlineNumbers = 2;

  // The commonest formats, inline: short literal runs around up to two
  // numbers.
  void Append(const Format& format, const FormatArg* args, const FormatArg* argsEnd) {
    const std::size_t directives = format.directives();
    if (format.shortRuns() && directives <= kMostInlineNumbers &&
        static_cast<std::size_t>(argsEnd - args) >= directives &&
        (directives < 1 || !args[0].isText()) && (directives < 2 || !args[1].isText())) {
      char* out = buffer_.Room((kMostInlineNumbers + 1) * Format::kChunk +
                               kMostInlineNumbers * kLongestNumber);
      const char* literal = format.text();
      std::memcpy(out, literal, Format::kChunk);
      out += format.run(0);
      literal += format.run(0);
      for (std::size_t k = 0; k < directives; ++k) {
        out = std::to_chars(out, out + kLongestNumber, args[k].number()).ptr;
        std::memcpy(out, literal, Format::kChunk);
        out += format.run(k + 1);
        literal += format.run(k + 1);
      }
      buffer_.End(out);
      EndPiece();
      return;
    }
    AppendFormatted(format, args, argsEnd);
  }
  void Append(const Format& format, std::initializer_list<FormatArg> args = {}) {
    Append(format, args.begin(), args.end());
  }

  // For a piece written straight behind the line (converted text): the
  // buffer to append it to, and the rewrites once the piece is complete.
  TextBuffer& PieceBuffer() { return buffer_; }
  void EndPiece() { ApplyLineRewrites(buffer_, committed_); }

  std::string_view text() const {
    return {buffer_.view().data() + committed_, buffer_.size() - committed_};
  }
  std::size_t size() const { return buffer_.size() - committed_; }
  bool empty() const { return buffer_.size() == committed_; }
  void Clear() { buffer_.Truncate(committed_); }
  // Makes the line part of the committed output.
  void Commit() { committed_ = buffer_.size(); }
  // The length of the committed output in the buffer.
  std::size_t committed() const { return committed_; }
  // After the buffer has been rearranged (its committed text handed on):
  // the line now starts at `committed`.
  void MarkCommitted(std::size_t committed) { committed_ = committed; }

 private:
  void AppendFormatted(const Format& format, const FormatArg* args, const FormatArg* argsEnd);

  TextBuffer& buffer_;
  std::size_t committed_;
};

}  // namespace quolvex
