// Names as standard error shows them. On a terminal a control character in
// a file name would act instead of showing (a line feed breaks the
// message, an escape sequence moves the cursor or changes the colours), so
// it is written as "\n", "\t" or "\xHH". Into a file or a pipe the bytes
// stay as they are, and standard output always has them as they are.
#pragma once

#include <string>
#include <string_view>

namespace quolvex {

struct NameStyle {
  bool escaped = false;  // standard error is a terminal
  // The terminal reads UTF-8: its C1 controls (a raw 0x9b starts a control
  // sequence) and bytes that are not UTF-8 are escaped too.
  bool utf8 = false;
};

// The style for standard error: escaped when it is `terminal`, UTF-8 when
// the locale says so (UTF8Locale of the environment).
NameStyle NameStyleFor(bool terminal);

// Whether the locale's codeset is UTF-8: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty contains "UTF-8" or "UTF8", in any case. Null stands for a
// variable that is not set.
bool Utf8Locale(const char* lcAll, const char* lcCtype, const char* lang);

// `name` as `style` shows it: unchanged unless escaped; then C0 controls
// and DEL always, and on a UTF-8 terminal also C1 controls (U+0080 to
// U+009F) and every byte that is not part of a valid character. A
// backslash stays as it is: it separates the folders of Windows paths.
std::string ShownName(std::string_view name, const NameStyle& style);

}  // namespace quolvex
