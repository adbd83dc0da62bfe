// The output script's name: the input path with its file name cut at the
// file name's first '.' and ".dat" put in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quolvex {

// What ends a folder's name in a path: '/' and '\' on Windows; elsewhere
// '/' alone, a '\' being part of a name there.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Only the last path component (after the last separator) is searched, so
// a '.' in a folder name never moves the output into another folder. No '.'
// in the file name gives no output name.
std::optional<std::string> OutputName(std::string_view inputPath);

}  // namespace quolvex
