/*
 * Matches the sub-opcode byte at the cursor against a table of forms, reads the chosen form's
 * operands letter by letter and appends its line last. The marker of a variable operand therefore
 * comes before the line's own text.
 */
#include "core/instructions/forms.h"

#include "core/base/stops.h"

namespace quolvex {

void NoSuchSubOpcode(const Decoding& d) {
  StopWithError("opcode 0x%02x has no sub-opcode 0x%02x", d.opcode, d.subOpcode);
}

void DecodeForm(Decoding& d, const Form* forms, std::size_t count) {
  d.subOpcode = d.image.ReadByte();
  for (std::size_t k = 0; k < count; ++k) {
    if (forms[k].sub == d.subOpcode) {
      RunForm(d, forms[k]);
      return;
    }
  }
  NoSuchSubOpcode(d);
}

void RunForm(Decoding& d, const Form& form) {
  // The writes into this array need no bounds check: the Form constructor rejects, at compile
  // time, a constant form with more than eight printed operands.
  FormatArg printed[kMostPrintedOperands];
  std::size_t count = 0;
  for (const char* kind = form.operands; *kind != '\0'; ++kind) {
    // Most operands are printed values: tested before the switch's jump.
    if (*kind == 'v') {
      printed[count++] = ReadValue(d);
      continue;
    }
    switch (*kind) {
      case 'x':
        ReadValue(d);
        break;
      case 'b':
        d.image.ReadByte();
        break;
      case 't':
        ReadText(d, d.text);
        printed[count++] = d.text;
        break;
      case 'f':
        ReadFormattedText(d, d.text);
        printed[count++] = d.text;
        break;
      default:
        break;
    }
  }
  if (form.line.present()) d.script.AppendArgs(form.line, printed, printed + count);
}

}  // namespace quolvex
