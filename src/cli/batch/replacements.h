// Which outputs of a run a later file's output took the place of: decided
// after the run, by the file each output finally is, so that two names of
// one file (links, names that a folder folds to one) count as one output
// and two names that stayed two files do not.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/convert/convert_file.h"
#include "cli/platform/file_identity.h"

namespace quolvex {

inline constexpr std::size_t kNotReplaced = static_cast<std::size_t>(-1);

// For each file that left an output, the last later file whose output is
// now that file, or kNotReplaced; kNotReplaced too for every file that
// left none. `fileOf` tells which file a path leads to.
std::vector<std::size_t> ReplacedBy(
    const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
    const std::function<std::string(const std::string&)>& fileOf = FileIdentity);

}  // namespace quolvex
