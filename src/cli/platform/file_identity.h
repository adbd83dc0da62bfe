// Which file a path leads to, so that two spellings of one file (links,
// "./x", "X" where names ignore case) are told to be one.
#pragma once

#include <string>

namespace quolvex {

// The same text for every path that leads to one file, or to one name in
// one folder when the file does not exist yet.
std::string FileIdentity(const std::string& name);

}  // namespace quolvex
