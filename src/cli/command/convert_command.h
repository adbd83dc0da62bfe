// "quolvex FILE" and "quolvex -j N FILE...": converts each FILE and prints
// what each run prints, in the order of the FILEs, then after two FILEs or
// more a summary.
#pragma once

#include "cli/batch/console.h"
#include "cli/batch/progress_line.h"
#include "cli/command/options.h"
#include "cli/platform/output_file.h"

namespace quolvex {

// The standard streams as the program has them: its texts printed, the
// terminal asked about standard error.
RunStreams ProgramStreams();

// The exit status: the largest of the files'. Every text goes to `streams`.
int ConvertCommand(const Options& options, const OutputCapabilities& capabilities,
                   const RunStreams& streams = ProgramStreams(),
                   ProgressDelays delays = ProgressDelays());

}  // namespace quolvex
