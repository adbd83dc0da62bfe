// Compile-time checks of the format tables: a format that takes more or
// fewer arguments than its table gives would print garbage silently.
#pragma once

#include <cstddef>

namespace quolvex {

// Never defined: reached only while a constant table is checked, where a
// call to it makes a mistake in the table a compile error.
void FormTableMismatch();

// The "%d" and "%s" directives of `format` ("%%" is a percent sign).
constexpr int CountDirectives(const char* format) {
  int count = 0;
  for (const char* at = format; *at != '\0'; ++at) {
    if (*at != '%') continue;
    ++at;
    if (*at == 'd' || *at == 's') {
      ++count;
    } else if (*at != '%') {
      FormTableMismatch();
      return count;
    }
  }
  return count;
}

// Every format of `table` is absent or takes exactly `arguments` arguments.
template <class T, std::size_t N>
constexpr bool AllTake(const T (&table)[N], int arguments) {
  for (const T& format : table) {
    if (format != nullptr && CountDirectives(format) != arguments) return false;
  }
  return true;
}

}  // namespace quolvex
