#include "core/instructions/forms.h"

#include "core/reader/operands.h"
#include "core/reader/text_operands.h"
#include "core/stops.h"

namespace quolvex {

void NoSuchSubOpcode(const Conversion& c) {
  Fail("opcode 0x%02x has no sub-opcode 0x%02x", c.opcode, c.subOpcode);
}

void DecodeForm(Conversion& c, const Form* forms, std::size_t count) {
  c.subOpcode = c.image.ReadByte();
  for (std::size_t k = 0; k < count; ++k) {
    if (forms[k].sub == c.subOpcode) {
      RunForm(c, forms[k]);
      return;
    }
  }
  NoSuchSubOpcode(c);
}

void RunForm(Conversion& c, const Form& form) {
  PendingLine::Arg printed[kMostPrintedOperands];
  int count = 0;
  for (const char* kind = form.operands; *kind != '\0'; ++kind) {
    switch (*kind) {
      case 'v':
        printed[count++] = ReadValue(c);
        break;
      case 'x':
        ReadValue(c);
        break;
      case 'b':
        c.image.ReadByte();
        break;
      case 't':
        ReadText(c, c.text);
        printed[count++] = c.text;
        break;
      case 'f':
        ReadFormattedText(c, c.text);
        printed[count++] = c.text;
        break;
      default:
        break;
    }
  }
  if (form.format != nullptr) c.pending.AppendSplit(form.line, printed, printed + count);
}

}  // namespace quolvex
