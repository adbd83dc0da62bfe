// The command line read and handed to the command it names; every text
// that is not a file's own is printed here.
#pragma once

#include "cli/platform/output_file.h"

namespace quolvex {

// The exit status.
int RunCommand(int argc, char** argv, const OutputCapabilities& capabilities);

}  // namespace quolvex
