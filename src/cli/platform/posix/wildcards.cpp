/*
 * Hands each argument back unchanged and in order, because a POSIX shell expands patterns before
 * the program starts.
 */
#include "cli/platform/wildcards.h"

namespace quolvex {

bool ProgramExpandsWildcards() { return false; }

std::vector<ExpandedFile> ExpandWildcards(const std::vector<std::string>& files) {
  std::vector<ExpandedFile> expanded;
  expanded.reserve(files.size());
  for (const std::string& file : files) expanded.push_back(ExpandedFile{file, std::nullopt});
  return expanded;
}

}  // namespace quolvex
