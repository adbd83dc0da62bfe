// How the system's paths are spelled: what ends a folder's name, and what
// a path joined by the program puts between a folder and a name.
#pragma once

#include <string_view>

namespace quolvex {

#ifdef _WIN32
// '/' and '\' both end a folder's name; a joined path gets '\'.
inline constexpr std::string_view kPathSeparators = "/\\";
inline constexpr char kJoiningSeparator = '\\';
#else
// '/' alone: a '\' is part of a name.
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr char kJoiningSeparator = '/';
#endif

}  // namespace quolvex
