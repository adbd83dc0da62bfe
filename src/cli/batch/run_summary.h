// The lines after the messages of a run of several files: the files that
// failed, the outputs that hold only what was converted before a stop, the
// outputs that a later file of the run replaced, and last the count of
// files and of failures.
#pragma once

#include <string>
#include <vector>

#include "cli/convert/convert_file.h"

namespace quolvex {

// `outputKeys` tells which outputs are one file (RunOrder::outputKeys).
std::string RunSummary(const std::vector<std::string>& inputs,
                       const std::vector<FileResult>& results,
                       const std::vector<std::string>& outputKeys);

}  // namespace quolvex
