// The formats of the output's lines ("%d", "%s" and "%%" only), split when
// they are built: every format is a constant, so a format that is too long,
// has too many directives or another directive does not compile, and a
// table can check at compile time that each of its formats takes the
// arguments it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/output/text_buffer.h"

namespace quolvex {

// The literal text with every "%%" made one '%', and the length of the run
// before each directive and after the last. The text is padded so that a
// run can be copied in whole chunks.
class Format {
 public:
  static constexpr std::size_t kLongest = 48;
  static constexpr std::size_t kMostDirectives = 8;
  static constexpr std::size_t kChunk = 16;

  // No format: a table's entry for an instruction that prints nothing.
  constexpr Format() = default;
  constexpr Format(const char* format) : present_(true) {  // NOLINT: implicit by design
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
    literalBytes_ = length;
    for (std::size_t k = 0; k <= directives_; ++k) shortRuns_ = shortRuns_ && runs_[k] <= kChunk;
  }

  constexpr bool present() const { return present_; }
  constexpr std::size_t directives() const { return directives_; }
  const char* text() const { return text_; }
  std::size_t run(std::size_t k) const { return runs_[k]; }
  // The literal text's length: all the runs.
  std::size_t literalBytes() const { return literalBytes_; }
  // Whether every run fits in one chunk.
  bool shortRuns() const { return shortRuns_; }

 private:
  // Never defined, and not constexpr: reaching it makes the constant that
  // is being built fail to compile (and a format built at run time fail to
  // link).
  static void Unsupported();

  char text_[kLongest + kChunk] = {};
  std::uint8_t runs_[kMostDirectives + 1] = {};
  std::size_t directives_ = 0;
  std::size_t literalBytes_ = 0;
  bool shortRuns_ = true;
  bool present_ = false;
};

// Every present format of `table` takes exactly `arguments` arguments.
template <std::size_t N>
constexpr bool AllTake(const Format (&table)[N], std::size_t arguments) {
  for (const Format& format : table) {
    if (format.present() && format.directives() != arguments) return false;
  }
  return true;
}

// One argument of a format: "%d" takes a number, "%s" a text. Trivial to
// construct, so that an array of them filled as operands are read costs
// nothing until an argument is set.
class FormatArg {
 public:
  FormatArg() = default;
  // NOLINTNEXTLINE: implicit by design
  FormatArg(std::int32_t number) : text_(nullptr), size_(0), number_(number), isText_(false) {}
  FormatArg(std::string_view text) { SetText(text); }          // NOLINT
  FormatArg(const std::string& text) { SetText(text); }        // NOLINT
  FormatArg(const TextBuffer& text) { SetText(text.view()); }  // NOLINT
  FormatArg(const char* text) { SetText(text); }               // NOLINT

  bool isText() const { return isText_; }
  std::string_view text() const { return {text_, size_}; }
  std::int32_t number() const { return number_; }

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

}  // namespace quolvex
