// The command line read and handed to the command it names; every text
// that is not a file's own is printed here.
#pragma once

#include "cli/platform/process_setup.h"

namespace quolvex {

// The exit status.
int RunCommand(int argc, char** argv, const ProcessSetup& setup);

}  // namespace quolvex
