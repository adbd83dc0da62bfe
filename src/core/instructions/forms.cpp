#include "instructions/forms.h"

#include <cstdio>

#include "reader/operands.h"
#include "reader/text_operands.h"
#include "stops.h"

namespace quolvex {

void NoSuchSubOpcode(const Conversion& c) {
  char reason[64];
  std::snprintf(reason, sizeof reason, "opcode 0x%02x has no sub-opcode 0x%02x", c.cmd, c.subcmd);
  Error(reason);
}

void DecodeForm(Conversion& c, const Form* forms, std::size_t count) {
  c.subcmd = c.img.ReadByte();
  for (std::size_t k = 0; k < count; ++k) {
    if (forms[k].sub == c.subcmd) {
      RunForm(c, forms[k]);
      return;
    }
  }
  NoSuchSubOpcode(c);
}

void RunForm(Conversion& c, const Form& form) {
  constexpr int kMostPrinted = 8;
  PendingLine::Arg printed[kMostPrinted];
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
        c.img.ReadByte();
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
  if (form.format != nullptr) c.savelog.Append(form.format, printed, printed + count);
}

}  // namespace quolvex
