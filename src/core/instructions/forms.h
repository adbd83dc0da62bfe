// Sub-opcode layouts as data. Most instructions are a sub-opcode byte, a
// fixed run of operands, and one line formatted from some of them once all
// are read; a table of such forms describes a whole handler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/conversion.h"
#include "core/instructions/format_check.h"

namespace quolvex {

// The most operands that one form prints.
constexpr int kMostPrintedOperands = 8;
static_assert(Format::kMostDirectives >= kMostPrintedOperands, "a form's line takes them all");

struct Form {
  // Checked when a table is built: every table is a constant, so a form
  // whose format does not take exactly its printed operands does not
  // compile.
  constexpr Form(std::uint8_t sub, const char* operands, const char* format)
      : sub(sub), operands(operands), format(format), line(format == nullptr ? "" : format) {
    const int printed = PrintedOperands(operands);
    if (printed > kMostPrintedOperands) FormTableMismatch();
    if (format == nullptr ? printed != 0 : CountDirectives(format) != printed) {
      FormTableMismatch();
    }
  }

  std::uint8_t sub;
  // One letter per operand, in image order: 'v' a value that the line
  // prints, 'x' a value read and discarded, 'b' a plain byte discarded,
  // 't' a text the line prints, 'f' a formatted text the line prints.
  const char* operands;
  // The line, with "%d" and "%s" taken by the printed operands in order;
  // nullptr when the instruction appends nothing.
  const char* format;
  // The format split beforehand.
  Format line;

 private:
  static constexpr int PrintedOperands(const char* operands) {
    int count = 0;
    for (const char* kind = operands; *kind != '\0'; ++kind) {
      if (*kind == 'v' || *kind == 't' || *kind == 'f') {
        ++count;
      } else if (*kind != 'x' && *kind != 'b') {
        FormTableMismatch();
      }
    }
    return count;
  }
};

// Reads the sub-opcode into `subOpcode` and decodes the form it selects; a
// sub-opcode without a form is an error.
void DecodeForm(Conversion& c, const Form* forms, std::size_t count);

template <std::size_t N>
void DecodeForm(Conversion& c, const Form (&forms)[N]) {
  DecodeForm(c, forms, N);
}

// Reads the operands of `form` and appends its line.
void RunForm(Conversion& c, const Form& form);

// The error stop for a sub-opcode that the instruction has no case for.
[[noreturn]] void NoSuchSubOpcode(const Conversion& c);

}  // namespace quolvex
