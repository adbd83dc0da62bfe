// "quolvex FILE" and "quolvex -j N FILE...": converts each FILE and prints
// what each run prints, in the order of the FILEs, then after two FILEs or
// more a summary.
#pragma once

#include "cli/command/options.h"
#include "cli/platform/output_file.h"

namespace quolvex {

// The exit status: the largest of the files'.
int ConvertCommand(const Options& options, const OutputCapabilities& capabilities);

}  // namespace quolvex
