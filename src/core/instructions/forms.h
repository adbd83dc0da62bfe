// Sub-opcode layouts as data. Most instructions are a sub-opcode byte, a
// fixed run of operands, and one line formatted from some of them once all
// are read; a table of such forms describes a whole handler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion.h"

namespace quolvex {

struct Form {
  std::uint8_t sub;
  // One letter per operand, in image order: 'v' a value that the line
  // prints, 'x' a value read and discarded, 'b' a plain byte discarded,
  // 't' a text the line prints, 'f' a formatted text the line prints.
  const char* operands;
  // The line, with "%d" and "%s" taken by the printed operands in order;
  // nullptr when the instruction appends nothing.
  const char* format;
};

// Reads the sub-opcode into `subcmd` and decodes the form it selects; a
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
