// The FILEs of a run of several files, with their wildcards expanded where
// no shell expands them.
#pragma once

#include <string>
#include <vector>

namespace quolvex {

// On Windows, a FILE whose file name holds '*' or '?' becomes the names of
// its folder that match it, in name order, as a POSIX shell expands them (a
// name that begins with '.' only where the pattern does too); one that
// matches nothing stays as it is, a file that cannot be read. Elsewhere the
// shell has expanded them, and the FILEs are returned as they are.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files);

// Whether `name` matches `pattern`, where '*' stands for any run of
// characters and '?' for any one (a UTF-8 character).
bool MatchesWildcard(const std::string& pattern, const std::string& name);

}  // namespace quolvex
