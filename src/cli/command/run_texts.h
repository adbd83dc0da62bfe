// The texts of a run of several files beside each file's own: the summary
// after the run and the progress line during it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/command/shown_names.h"
#include "cli/convert/convert_file.h"

namespace quolvex {

// The lines after the messages of a run of several files:
//
// - the failures by reason, the damaged files (error and assertion stops)
//   first, then those whose input or output failed, each side's reasons in
//   the order of their first file. A reason of one file names it with its
//   own reason, "quolvex: failed: NAME: error at offset 0x00000012: ...";
//   a reason that several share counts them and names the first few,
//   "quolvex: 279 files: cannot write: No space left on device (first:
//   A.TXT, B.TXT, C.TXT, ...)";
// - the outputs that hold only what was converted before a stop;
// - one line for each output that a later file's output took the place
//   of, naming each file once;
// - last the count of files and of failures.
//
// `replacedBy` is ReplacedBy's; the names are shown in `names`' style.
std::string RunSummary(const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
                       const std::vector<std::size_t>& replacedBy,
                       const NameStyle& names = NameStyle());

// What the progress line says: "quolvex: 3 of 10 files, SEEN0004.TXT 42%",
// or for a run of one file "quolvex: SEEN0004.TXT 42%". The percentage is
// left out until the conversion has said how far it is.
// A line longer than `columns` loses the file name's start first ("...",
// then its end), then the name and percentage, so that the files done of
// the files stay in sight.
std::string ProgressText(const std::vector<FileJob>& jobs, const NameStyle& names = NameStyle(),
                         std::size_t columns = static_cast<std::size_t>(-1));

}  // namespace quolvex
