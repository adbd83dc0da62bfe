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

#include "core/output/text_buffer.h"

namespace quolvex {

// 1 if `line` begins with `signature` (an empty signature matches all).
inline bool StartsWith(std::string_view line, std::string_view signature) {
  return line.substr(0, signature.size()) == signature;
}

// A format ("%d", "%s" and "%%" only) split when it is built, which for a
// constant table is at compile time: its literal text with every "%%" made
// one '%', and the length of the run before each directive and after the
// last. The text is padded so that a run is copied in whole chunks.
class Format {
 public:
  static constexpr std::size_t kLongest = 48;
  static constexpr std::size_t kMostDirectives = 8;
  static constexpr std::size_t kChunk = 16;

  constexpr Format() = default;
  // A format too long, with too many directives or with another directive
  // is no constant: a table that holds one does not compile.
  constexpr Format(const char* format) {  // NOLINT: implicit by design
    std::size_t length = 0;
    for (const char* at = format; *at != '\0'; ++at) {
      if (*at == '%') {
        ++at;
        if (*at == 'd' || *at == 's') {
          if (directives_ == kMostDirectives) {
            Unsupported();
            return;
          }
          ++directives_;
          continue;
        }
        if (*at != '%') {
          Unsupported();
          return;
        }
      }
      if (length == kLongest) {
        Unsupported();
        return;
      }
      text_[length++] = *at;
      ++runs_[directives_];
    }
  }

  const char* text() const { return text_; }
  std::size_t run(std::size_t k) const { return runs_[k]; }
  std::size_t directives() const { return directives_; }

 private:
  // Not constexpr: reached only in a bad constant (or, built at run time,
  // it leaves the format cut short).
  static void Unsupported() {}

  char text_[kLongest + kChunk] = {};
  std::uint8_t runs_[kMostDirectives + 1] = {};
  std::size_t directives_ = 0;
};

class PendingLine {
 public:
  // One argument of a piece's format: "%d" takes a number, "%s" a text.
  // Trivial to construct, so that an array of them filled as the operands
  // are read costs nothing until an argument is set.
  class Arg {
   public:
    Arg() = default;
    // NOLINTNEXTLINE: implicit by design
    Arg(std::int32_t number) : text_(nullptr), size_(0), number_(number), isText_(false) {}
    Arg(std::string_view text) { SetText(text); }          // NOLINT
    Arg(const std::string& text) { SetText(text); }        // NOLINT
    Arg(const TextBuffer& text) { SetText(text.view()); }  // NOLINT
    Arg(const char* text) { SetText(text); }               // NOLINT
    void AppendTo(TextBuffer& buffer) const;

   private:
    void SetText(std::string_view text) {
      text_ = text.data();
      size_ = text.size();
      number_ = 0;
      isText_ = true;
    }

    const char* text_;
    std::size_t size_;
    std::int32_t number_;
    bool isText_;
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
  // The same for a format split beforehand.
  void AppendSplit(const Format& format, const Arg* args, const Arg* argsEnd);

  // For a piece written straight behind the line (converted text): the
  // buffer to append it to, and the rewrites once the piece is complete.
  TextBuffer& PieceBuffer() { return buffer_; }
  void EndPiece();

  std::string_view text() const { return buffer_.view().substr(committed_); }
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
  TextBuffer& buffer_;
  std::size_t committed_;
};

}  // namespace quolvex
