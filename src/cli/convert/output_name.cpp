/*
 * Cuts the input path at a position found by two searches, separator first, then dot.
 */
#include "cli/convert/output_name.h"

namespace quolvex {

std::optional<std::string> OutputName(std::string_view inputPath) {
  const std::size_t separator = inputPath.find_last_of(kPathSeparators);
  const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  // For "a.b/c.d.txt" the search starts at 4 and finds 5, giving "a.b/c.dat".
  const std::size_t dot = inputPath.find('.', nameStart);
  if (dot == std::string_view::npos) return std::nullopt;
  std::string name(inputPath.substr(0, dot));
  name.append(".dat");
  return name;
}

}  // namespace quolvex
