/*
 * Turns a file name into text fit for standard error. NameStyleFor settles the style from the
 * terminal flag and the locale variables, and ShownName then walks the name under that style,
 * leaving the bytes that must not act on the terminal to AppendEscaped.
 */
#include "cli/command/shown_names.h"

#include <cstdio>
#include <cstdlib>

#include "cli/command/utf8.h"

namespace quolvex {
namespace {

void AppendEscaped(std::string& text, unsigned char byte) {
  if (byte == '\n') {
    text += "\\n";
  } else if (byte == '\t') {
    text += "\\t";
  } else {
    // Holds a backslash, 'x', two hex digits and the terminating null: 0x1b gives \x1b.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    text += escaped;
  }
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

bool IsSet(const char* variable) { return variable != nullptr && *variable != '\0'; }

}  // namespace

bool Utf8Locale(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcCtype) ? lcCtype : IsSet(lang) ? lang : "";
  std::string folded;
  for (const char* ch = locale; *ch != '\0'; ++ch) {
    // Dropping hyphens and raising ASCII letters lets one search match the different spellings:
    // "en_US.utf-8" becomes "EN_US.UTF8".
    if (*ch != '-') folded += static_cast<char>(*ch >= 'a' && *ch <= 'z' ? *ch - 'a' + 'A' : *ch);
  }
  // "en_US.UTF-8", "C.utf8", "ja_JP.UTF-8@cjknarrow", or "UTF-8" alone.
  return folded.find("UTF8") != std::string::npos;
}

NameStyle NameStyleFor(bool terminal) {
  NameStyle style;
  style.escaped = terminal;
  style.utf8 =
      terminal && Utf8Locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return style;
}

std::string ShownName(std::string_view name, const NameStyle& style) {
  if (!style.escaped) return std::string(name);
  std::string shown;
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (IsControl(byte)) {
      AppendEscaped(shown, byte);
      ++at;
      continue;
    }
    if (!style.utf8 || byte < 0x80) {
      shown += name[at++];
      continue;
    }
    const std::size_t length = Utf8CharacterLength(name, at);
    // U+0080 to U+009F are 0xc2 0x80 to 0xc2 0x9f.
    const bool c1 = length == 2 && byte == 0xc2 && static_cast<unsigned char>(name[at + 1]) < 0xa0;
    if (length == 0 || c1) {
      // A malformed sequence gives up one byte at a time, so scanning resumes at the very next
      // byte: e2 82 41 shows as \xe2\x82A. A C1 control is escaped as both its bytes.
      const std::size_t bytes = length == 0 ? 1 : length;
      for (std::size_t k = 0; k < bytes; ++k) {
        AppendEscaped(shown, static_cast<unsigned char>(name[at + k]));
      }
      at += bytes;
      continue;
    }
    shown.append(name.substr(at, length));
    at += length;
  }
  return shown;
}

}  // namespace quolvex
