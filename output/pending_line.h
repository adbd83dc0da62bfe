// The pending line: the output text of the instruction being decoded,
// assembled piece by piece and later committed or discarded as a whole.
// It has no capacity limit and no piece is ever cut.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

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
    Arg(std::int32_t number) : number_(number) {}           // NOLINT: implicit by design
    Arg(std::string_view text) : text_(text), isText_(true) {}  // NOLINT
    Arg(const std::string& text) : text_(text), isText_(true) {}  // NOLINT
    Arg(const char* text) : text_(text), isText_(true) {}   // NOLINT
    void AppendTo(std::string& line) const;

   private:
    std::int32_t number_ = 0;
    std::string_view text_;
    bool isText_ = false;
  };

  // Formats one piece ("%d", "%s" and "%%" only), adds it to the line and
  // applies the line rewrites.
  void Append(std::string_view format, const Arg* args, const Arg* argsEnd);
  void Append(std::string_view format, std::initializer_list<Arg> args) {
    Append(format, args.begin(), args.end());
  }

  const std::string& text() const { return line_; }
  bool empty() const { return line_.empty(); }
  void Clear() { line_.clear(); }

 private:
  std::string line_;
};

}  // namespace quolvex
