// Sub-opcode layouts as data. Most instructions are a sub-opcode byte, a
// fixed run of operands, and one line formatted from some of them once all
// are read; a table of such forms describes a whole handler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/instructions/decoding.h"
#include "core/output/format.h"

namespace quolvex {

// The most operands that one form prints.
constexpr std::size_t kMostPrintedOperands = 8;
static_assert(Format::kMostDirectives >= kMostPrintedOperands, "a form's line takes them all");

// Never defined: reached only while a constant table is built, where a call
// to it makes a mistake in the table a compile error.
void FormTableMismatch();

struct Form {
  // Every table is a constant, so a form whose line does not take exactly
  // its printed operands does not compile.
  constexpr Form(std::uint8_t sub, const char* operands, Format line)
      : sub(sub), operands(operands), line(line) {
    const std::size_t printed = PrintedOperands(operands);
    if (printed > kMostPrintedOperands) FormTableMismatch();
    if (line.present() ? line.directives() != printed : printed != 0) FormTableMismatch();
  }

  std::uint8_t sub;
  // The operands in image order, one letter each:
  //   'v' a value operand that the line prints,
  //   'x' a value operand read and discarded (its marker still appended),
  //   'b' a plain byte, discarded,
  //   't' a text operand that the line prints,
  //   'f' a formatted text operand that the line prints.
  const char* operands;
  // The line, its directives taken by the printed operands in order; no
  // format when the instruction appends nothing.
  Format line;

 private:
  static constexpr std::size_t PrintedOperands(const char* operands) {
    std::size_t count = 0;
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

// No line: the form of an instruction that appends nothing.
constexpr Format kNoLine{};

// Reads the sub-opcode into `subOpcode` and decodes the form it selects; a
// sub-opcode without a form is an error.
void DecodeForm(Decoding& d, const Form* forms, std::size_t count);

template <std::size_t N>
void DecodeForm(Decoding& d, const Form (&forms)[N]) {
  DecodeForm(d, forms, N);
}

// Reads the operands of `form` and appends its line.
void RunForm(Decoding& d, const Form& form);

}  // namespace quolvex
