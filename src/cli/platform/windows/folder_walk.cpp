/*
 * Lists the regular files in a folder and its subfolders whose names match one of the patterns.
 * WalkFolder throws when the top folder cannot be opened, while a listing that fails during the
 * walk becomes an entry with its reason, beside the files already found. Paths are joined by '/'
 * until they are sorted, and get their backslashes last.
 */
#include "cli/platform/folder_walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/platform/command_line.h"
#include "cli/platform/wildcards.h"
#include "cli/platform/windows/windows_api.h"

namespace quolvex {
namespace {

namespace fs = std::filesystem;

bool Matches(const std::vector<std::string>& patterns, const std::string& name) {
  return std::any_of(patterns.begin(), patterns.end(), [&name](const std::string& pattern) {
    return MatchesIgnoringCase(pattern, name);
  });
}

FileError ReadFailure(const std::error_code& ec) {
  FileError error = OwnFileError(FileAction::kRead, ec.message());
  error.error = ec.value();
  return error;
}

// A symbolic link or a junction: never walked into.
bool IsReparsePoint(const fs::path& path) {
  // The invalid value has every bit set, so it must be ruled out before the flag is tested.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// `relative` joins its components by '/' here, for the order.
void WalkBelow(const fs::path& folder, const std::string& relative,
               const std::vector<std::string>& patterns, std::vector<FoundFile>& found) {
  std::error_code ec;
  fs::directory_iterator entry(folder, ec);
  for (const fs::directory_iterator end; !ec && entry != end; entry.increment(ec)) {
    const fs::path path = entry->path();
    const std::string name = path.filename().u8string();
    // Skips dot names, and with a folder everything below it.
    if (name.empty() || name[0] == '.') continue;
    std::string below = relative;
    if (!below.empty()) below += '/';
    below += name;
    std::error_code statusError;
    // Follows links, so a linked folder counts as a directory here. The separate error code keeps
    // one unreadable entry from ending the loop, which stops on ec.
    const fs::file_status status = fs::status(path, statusError);
    if (fs::is_directory(status)) {
      if (!IsReparsePoint(path)) WalkBelow(path, below, patterns, found);
    } else if (fs::is_regular_file(status) && Matches(patterns, name)) {
      found.push_back(FoundFile{below, std::nullopt});
    }
  }
  if (ec) found.push_back(FoundFile{relative, ReadFailure(ec)});
}

}  // namespace

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(PathFromArgument(path), ec);
}

std::vector<FoundFile> WalkFolder(const std::string& folder,
                                  const std::vector<std::string>& patterns) {
  const fs::path top = PathFromArgument(folder);
  std::error_code ec;
  // Opened only to test the folder; WalkBelow opens it again.
  const fs::directory_iterator first(top, ec);
  if (ec) throw ReadFailure(ec);
  std::vector<FoundFile> found;
  WalkBelow(top, std::string(), patterns, found);
  // '/' sorts before digits and letters, so "a/b" comes before "a0"; with a backslash it would
  // come after.
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.relative < b.relative; });
  for (FoundFile& file : found) std::replace(file.relative.begin(), file.relative.end(), '/', '\\');
  return found;
}

}  // namespace quolvex
