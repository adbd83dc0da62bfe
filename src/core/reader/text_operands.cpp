#include "core/reader/text_operands.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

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
  const std::string_view name = StringVariableName(ReadValue(image, line), rendered);
  text.End(ConvertText(name, text.Room(MostConvertedBytes(name.size()) + kConversionSlack)));
}

// How many bytes of the window a literal is first looked for in: literals
// are short, and the room taken for one is as large as what it is
// converted from.
constexpr std::size_t kLiteralBytes = 4096;

// Converts a literal that goes on beyond the `tried` bytes of the window
// again, from twice as many bytes, and from larger windows once the whole
// window was tried, until its 0x00 is among them: the room taken stays
// within twice its length.
void AppendLongLiteral(Image& image, TextBuffer& text, std::size_t tried) {
  for (;;) {
    const std::string_view window = image.Window();
    if (tried == window.size() && !image.ExtendWindow()) {
      StopWithError("a string runs to the end of the scenario without its 0x00");
    }
    const std::string_view rest = image.Window().substr(0, 2 * tried);
    const ConvertedCString converted =
        ConvertCString(rest, text.Room(MostConvertedBytes(rest.size()) + kConversionSlack));
    if (converted.length != kNoTerminator) {
      text.End(converted.end);
      image.Take(static_cast<std::int32_t>(converted.length + 1));
      return;
    }
    tried = rest.size();
  }
}

// Converts a literal that ends within the first kLiteralBytes of the window
// into the room behind `text`, which holds its converted bytes and more;
// returns the end of what it wrote, the literal consumed, or null, with
// nothing consumed, for a longer one.
inline char* ConvertShortLiteral(Image& image, std::string_view window, TextBuffer& text) {
  const std::string_view rest = window.substr(0, kLiteralBytes);
  const ConvertedCString converted =
      ConvertCString(rest, text.Room(MostConvertedBytes(rest.size()) + kConversionSlack));
  if (converted.length == kNoTerminator) return nullptr;
  image.Take(static_cast<std::int32_t>(converted.length + 1));
  return converted.end;
}

// Reads a zero-terminated literal and appends its converted text.
void AppendLiteral(Image& image, TextBuffer& text) {
  const std::string_view window = image.Window();
  if (char* const end = ConvertShortLiteral(image, window, text)) {
    text.End(end);
    return;
  }
  AppendLongLiteral(image, text, window.substr(0, kLiteralBytes).size());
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

// A message's text, one flat path for the common literal: the window is
// looked at once, and the terminator goes into the room the conversion took,
// which is larger than the literal it converted.
void AppendText(Image& image, PendingLine& line, TextBuffer& text, char terminator) {
  const std::string_view window = image.Window();
  if (static_cast<std::uint8_t>(window[0]) != kReferenceForm) {
    if (char* const end = ConvertShortLiteral(image, window, text)) {
      *end = terminator;
      text.End(end + 1);
      return;
    }
    AppendLongLiteral(image, text, window.substr(0, kLiteralBytes).size());
  } else {
    image.ReadByte();
    AppendReference(image, line, text);
  }
  text.push_back(terminator);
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
        StopWithError("item code 0x28 in a formatted text");
      default:
        break;
    }
  }
}

}  // namespace quolvex
