// The pending line: the output text of the instruction being decoded,
// assembled piece by piece and later committed or discarded as a whole.
// It has no capacity limit and no piece is ever cut.
//
// The line is kept at the end of the output buffer, behind the committed
// text: committing it moves the mark between the two, discarding it cuts the
// buffer back to the mark, and nothing is ever copied from one to the other.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text_buffer.h"

namespace quolvex {

// 1 if `line` begins with `signature` (an empty signature matches all).
inline bool DecodeIsSig(std::string_view line, std::string_view signature) {
  return line.substr(0, signature.size()) == signature;
}

class PendingLine {
 public:
  // One argument of a piece's format: "%d" takes a number, "%s" a text.
  class Arg {
   public:
    Arg() = default;
    Arg(std::int32_t number) : number_(number) {}                 // NOLINT: implicit by design
    Arg(std::string_view text) : text_(text), isText_(true) {}    // NOLINT
    Arg(const std::string& text) : text_(text), isText_(true) {}  // NOLINT
    Arg(const TextBuffer& text) : text_(text.view()), isText_(true) {}  // NOLINT
    Arg(const char* text) : text_(text), isText_(true) {}               // NOLINT
    void AppendTo(TextBuffer& buffer) const;

   private:
    std::int32_t number_ = 0;
    std::string_view text_;
    bool isText_ = false;
  };

  // `buffer` holds the committed output; the line grows behind it.
  explicit PendingLine(TextBuffer& buffer) : buffer_(buffer), committed_(buffer.size()) {}
  PendingLine(const PendingLine&) = delete;
  PendingLine& operator=(const PendingLine&) = delete;

  // Formats one piece ("%d", "%s" and "%%" only), adds it to the line and
  // applies the line rewrites.
  void Append(std::string_view format, const Arg* args, const Arg* argsEnd);
  void Append(std::string_view format, std::initializer_list<Arg> args) {
    Append(format, args.begin(), args.end());
  }

  // For a piece written straight behind the line (converted text): the
  // buffer to append it to, and the rewrites once the piece is complete.
  TextBuffer& PieceBuffer() { return buffer_; }
  void EndPiece();

  std::string_view text() const { return buffer_.view().substr(committed_); }
  bool empty() const { return buffer_.size() == committed_; }
  void Clear() { buffer_.Truncate(committed_); }
  // Makes the line part of the committed output.
  void Commit() { committed_ = buffer_.size(); }
  // The length of the committed output.
  std::size_t committed() const { return committed_; }

 private:
  TextBuffer& buffer_;
  std::size_t committed_;
};

}  // namespace quolvex
