#include "core/reader/text_operands.h"

#include <cstdint>

#include "core/base/stops.h"
#include "core/reader/char_conversion.h"
#include "core/reader/operands.h"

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
  kSecondLiteral = 0xFF,  // a literal too, read as 0xFE is
};
constexpr std::uint8_t kControlReference = 0x03;

// Reads a string-variable index and appends its converted "s%d" text.
void AppendReference(Image& image, PendingLine& line, TextBuffer& text) {
  char rendered[4];
  AppendConvertedText(text, StringVariableName(ReadValue(image, line), rendered));
}

// Converts a literal that goes on beyond the window again, from larger
// windows, until its 0x00 is in one; `before` is where its text began.
void AppendLongLiteral(Image& image, TextBuffer& text, std::size_t before) {
  for (;;) {
    text.Truncate(before);
    if (!image.ExtendWindow()) {
      Fail("a string runs to the end of the scenario without its 0x00");
    }
    const std::size_t length = AppendConvertedCString(text, image.Window());
    if (length != kNoTerminator) {
      image.Take(static_cast<std::int32_t>(length + 1));
      return;
    }
  }
}

// Reads a zero-terminated literal and appends its converted text.
void AppendLiteral(Image& image, TextBuffer& text) {
  const std::size_t before = text.size();
  const std::size_t length = AppendConvertedCString(text, image.Window());
  if (length == kNoTerminator) {
    AppendLongLiteral(image, text, before);
    return;
  }
  image.Take(static_cast<std::int32_t>(length + 1));
}

}  // namespace

void AppendText(Image& image, PendingLine& line, TextBuffer& text) {
  if (image.Peek() == kReferenceForm) {
    image.ReadByte();
    AppendReference(image, line, text);
    return;
  }
  AppendLiteral(image, text);
}

void ReadText(Image& image, PendingLine& line, TextBuffer& text) {
  text.clear();
  AppendText(image, line, text);
}

void ReadFormattedText(Image& image, PendingLine& line, TextBuffer& text) {
  text.clear();
  for (;;) {
    switch (image.ReadByte()) {
      case kEnd:
        return;
      case kReference:
        AppendReference(image, line, text);
        break;
      case kLiteral:
      case kSecondLiteral:
        AppendLiteral(image, text);
        break;
      case kControl:
        if (image.ReadByte() == kControlReference) AppendReference(image, line, text);
        break;
      case kForbidden:
        Fail("item code 0x28 in a formatted text");
      default:
        break;
    }
  }
}

}  // namespace quolvex
