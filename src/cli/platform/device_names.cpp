/*
 * Reduces a file name to its stem and compares that with the reserved names, folding ASCII letters
 * only.
 */
#include "cli/platform/device_names.h"

#include <cstddef>

namespace quolvex {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (Upper(a[k]) != Upper(b[k])) return false;
  }
  return true;
}

}  // namespace

bool IsDeviceName(std::string_view fileName) {
  // Without a '.', find returns npos and the whole name is kept; "aux .tar.gz" becomes "aux " here
  // and "aux" after the loop.
  std::string_view stem = fileName.substr(0, fileName.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
    if (SameLetters(stem, device)) return true;
  }
  // The length test comes first: it rules out "COM10" and keeps stem[3] in range.
  return stem.size() == 4 &&
         (SameLetters(stem.substr(0, 3), "COM") || SameLetters(stem.substr(0, 3), "LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace quolvex
