#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/platform/command_line.h"
#include "cli/platform/wildcards.h"

namespace quolvex {
namespace {

void Expand(const std::string& file, std::vector<std::string>& expanded) {
  const std::size_t separator = file.find_last_of("/\\");
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const std::string pattern = file.substr(nameStart);
  if (pattern.find_first_of("*?") == std::string::npos) {
    expanded.push_back(file);
    return;
  }
  const std::string folder = file.substr(0, nameStart);
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator
           entry(PathFromArgument(folder.empty() ? "." : folder), ec),
       end;
       !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().u8string();
    if (name[0] == '.' && pattern[0] != '.') continue;
    if (MatchesWildcard(pattern, name)) names.push_back(name);
  }
  if (names.empty()) {
    expanded.push_back(file);
    return;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) expanded.push_back(folder + name);
}

}  // namespace

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files) {
  std::vector<std::string> expanded;
  for (const std::string& file : files) Expand(file, expanded);
  return expanded;
}

}  // namespace quolvex
