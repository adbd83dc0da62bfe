// "quolvex -o - FILE": the output script on standard output, the banner and
// every message on standard error.
#pragma once

#include "cli/batch/console.h"
#include "cli/command/options.h"
#include "cli/platform/output_file.h"

namespace quolvex {

// The exit status, as a run into a file gives it; a failure to write
// standard output is its failure to write the output. A test's `streams`
// receives the script as the text written to stdout.
int ToStandardOutputCommand(const Options& options, const OutputCapabilities& capabilities,
                            const RunStreams& streams);

}  // namespace quolvex
