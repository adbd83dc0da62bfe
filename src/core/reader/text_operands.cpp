#include "core/reader/text_operands.h"

#include <cstdint>

#include "core/reader/char_conversion.h"
#include "core/reader/operands.h"
#include "core/stops.h"

namespace quolvex {
namespace {

constexpr std::uint8_t kReferenceForm = 0x40;

// Item codes of a formatted text operand; any other byte is skipped.
enum ItemCode : std::uint8_t {
  kEnd = 0x00,
  kControl = 0x10,
  kForbidden = 0x28,
  kReference = 0xFD,
  kLiteral = 0xFE,
  kLiteralToo = 0xFF,
};
constexpr std::uint8_t kControlReference = 0x03;

// Reads a string-variable index and appends its converted "s%d" text.
void AppendReference(Conversion& c, TextBuffer& text) {
  char rendered[4];
  AppendConvertedText(text, StringVariableName(ReadValue(c), rendered));
}

// Converts a literal that goes on beyond the window again, from larger
// windows, until its 0x00 is in one; `before` is where its text began.
void AppendLongLiteral(Conversion& c, TextBuffer& text, std::size_t before) {
  for (;;) {
    text.Truncate(before);
    if (!c.image.ExtendWindow()) {
      Fail("a string runs to the end of the scenario without its 0x00");
    }
    const std::size_t length = AppendConvertedCString(text, c.image.Window());
    if (length != kNoTerminator) {
      c.image.Take(static_cast<std::int32_t>(length + 1));
      return;
    }
  }
}

// Reads a zero-terminated literal and appends its converted text.
void AppendLiteral(Conversion& c, TextBuffer& text) {
  const std::size_t before = text.size();
  const std::size_t length = AppendConvertedCString(text, c.image.Window());
  if (length == kNoTerminator) {
    AppendLongLiteral(c, text, before);
    return;
  }
  c.image.Take(static_cast<std::int32_t>(length + 1));
}

}  // namespace

void AppendText(Conversion& c, TextBuffer& text) {
  if (c.image.Peek() == kReferenceForm) {
    c.image.ReadByte();
    AppendReference(c, text);
    return;
  }
  AppendLiteral(c, text);
}

void ReadText(Conversion& c, TextBuffer& text) {
  text.clear();
  AppendText(c, text);
}

void ReadFormattedText(Conversion& c, TextBuffer& text) {
  text.clear();
  for (;;) {
    switch (c.image.ReadByte()) {
      case kEnd:
        return;
      case kReference:
        AppendReference(c, text);
        break;
      case kLiteral:
      case kLiteralToo:
        AppendLiteral(c, text);
        break;
      case kControl:
        if (c.image.ReadByte() == kControlReference) AppendReference(c, text);
        break;
      case kForbidden:
        Fail("item code 0x28 in a formatted text");
      default:
        break;
    }
  }
}

}  // namespace quolvex
