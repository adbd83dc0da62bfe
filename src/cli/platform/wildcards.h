// The FILEs of a run of several files, with their wildcards expanded where
// no shell expands them, and the matching of names against patterns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/platform/file_error.h"

namespace quolvex {

// A FILE once its wildcards are expanded: a path to convert, or a pattern
// that gave none, with why (a FileError kRead naming the pattern).
struct ExpandedFile {
  std::string path;
  std::optional<FileError> refusal;
};

// Whether the program expands wildcards itself: on Windows, where no shell
// does.
bool ProgramExpandsWildcards();

// On Windows, a FILE whose file name holds '*' or '?' becomes the files of
// its folder whose long names match it ignoring case (never a short 8.3
// name, never a folder, never a hidden or system file), in
// case-insensitive name order; one that matches nothing, or that holds a
// wildcard in a folder part, is refused with the reason. Elsewhere the
// shell has expanded them, and the FILEs are returned as they are.
std::vector<ExpandedFile> ExpandWildcards(const std::vector<std::string>& files);

// Whether `name` matches `pattern`, where '*' stands for any run of
// characters and '?' for any one (a UTF-8 character), the letters A to Z
// matching their lower case too.
bool MatchesIgnoringCase(const std::string& pattern, const std::string& name);

// The order of names ignoring the case of the letters A to Z, the bytes
// deciding between names that differ only in it.
bool NameOrderLess(const std::string& left, const std::string& right);

}  // namespace quolvex
