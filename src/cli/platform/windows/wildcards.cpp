#include "cli/platform/wildcards.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "cli/platform/command_line.h"
#include "cli/platform/windows/windows_api.h"

namespace quolvex {
namespace {

ExpandedFile Refused(const std::string& file, const char* reason) {
  FileError error = OwnFileError(FileAction::kRead, reason);
  error.path = file;
  return ExpandedFile{file, error};
}

// The long names of the folder's files (folders, hidden and system files
// left out) that match `pattern`. The folder is listed whole and matched
// here, not by the system, whose matching would also try the short names.
std::vector<std::string> MatchingNames(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  const std::filesystem::path all = PathFromArgument(folder.empty() ? "." : folder) / L"*";
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileExW(all.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  constexpr DWORD kLeftOut =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((found.dwFileAttributes & kLeftOut) != 0) continue;
    const std::string name = std::filesystem::path(found.cFileName).u8string();
    if (name[0] == '.' && pattern[0] != '.') continue;
    if (MatchesIgnoringCase(pattern, name)) names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), NameOrderLess);
  return names;
}

// A folder part that holds a wildcard, past a "\\?\" prefix (whose '?' is
// none).
bool HoldsWildcard(const std::string& folder) {
  const std::size_t start = folder.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
  return folder.find_first_of("*?", start) != std::string::npos;
}

void Expand(const std::string& file, std::vector<ExpandedFile>& expanded) {
  const std::size_t separator = file.find_last_of("/\\");
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const std::string folder = file.substr(0, nameStart);
  const std::string pattern = file.substr(nameStart);
  if (HoldsWildcard(folder)) {
    expanded.push_back(Refused(file, "wildcards are expanded in the file name only"));
  } else if (pattern.find_first_of("*?") == std::string::npos) {
    expanded.push_back(ExpandedFile{file, std::nullopt});
  } else {
    const std::vector<std::string> names = MatchingNames(folder, pattern);
    if (names.empty()) expanded.push_back(Refused(file, "no file matches"));
    for (const std::string& name : names)
      expanded.push_back(ExpandedFile{folder + name, std::nullopt});
  }
}

}  // namespace

bool ProgramExpandsWildcards() { return true; }

std::vector<ExpandedFile> ExpandWildcards(const std::vector<std::string>& files) {
  std::vector<ExpandedFile> expanded;
  for (const std::string& file : files) Expand(file, expanded);
  return expanded;
}

}  // namespace quolvex
