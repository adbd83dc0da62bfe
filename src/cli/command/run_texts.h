// The texts of a run of several files beside each file's own: the summary
// after the run and the progress line during it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/convert/convert_file.h"

namespace quolvex {

// The lines after the messages of a run of several files: the files that
// failed, the outputs that hold only what was converted before a stop, the
// outputs that a later file of the run replaced, and last the count of
// files and of failures. `replacedBy` is ReplacedBy's.
std::string RunSummary(const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
                       const std::vector<std::size_t>& replacedBy);

// What the progress line says: "quolvex: 3 of 10 files, SEEN0004.TXT 42%",
// or for a run of one file "quolvex: SEEN0004.TXT 42%". The percentage is
// left out until the conversion has said how far it is.
std::string ProgressText(const std::vector<FileJob>& jobs);

}  // namespace quolvex
