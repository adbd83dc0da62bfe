// The output script's name: the input path with its file name cut at the
// file name's first '.' and ".dat" put in its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/platform/path_syntax.h"

namespace quolvex {

// Only the last path component (after the last separator) is searched, so
// a '.' in a folder name never moves the output into another folder. No '.'
// in the file name gives no output name.
std::optional<std::string> OutputName(std::string_view inputPath);

}  // namespace quolvex
