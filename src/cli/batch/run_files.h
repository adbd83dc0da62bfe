// A run that converts FILEs: each as "quolvex FILE" converts it, several at
// a time on threads of one process, the messages printed in the order of
// the FILEs, and after two FILEs or more a summary.
#pragma once

#include "cli/command/options.h"

namespace quolvex {

// The exit status: the largest of the files'.
int ConvertFiles(const Options& options);

}  // namespace quolvex
