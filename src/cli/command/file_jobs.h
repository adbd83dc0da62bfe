// The files that a convert command runs, from its options: the FILEs as
// given, a run's wildcards expanded where the program expands them, -r's
// folders walked; each with the output it writes.
#pragma once

#include <vector>

#include "cli/command/options.h"
#include "cli/convert/convert_file.h"
#include "cli/platform/output_file.h"

namespace quolvex {

// Whether the files run as a run of several files (-j, or -r), with its
// ordering of the messages and its summary.
bool RunsAsBatch(const Options& options);

// The jobs, in the run's order, without their progress. A pattern that
// matched nothing, a folder that could not be read are jobs that end with
// their refusal. With `makeFolders`, the folders below -d that a walked
// folder's outputs go into are made (-d itself is not); one that cannot
// be made refuses the outputs that would go into it.
std::vector<FileJob> FileJobsOf(const Options& options, const OutputCapabilities& capabilities,
                                bool makeFolders);

}  // namespace quolvex
