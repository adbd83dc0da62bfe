// "quolvex -n ...": what the run would do, without doing it. Each input is
// opened to see that it can be read; nothing is written and nothing is
// made (no output, no temporary file, no output folder). One line a file
// on standard output:
//
//   SEEN0001.TXT -> out/SEEN0001.dat
//   seen0001.txt -> out/seen0001.dat (replaces the output of SEEN0001.TXT)
//   SEEN0002.TXT -> SEEN0002.dat (waits for SEEN0001.TXT)
//   missing.txt -> missing.dat (refused: missing.txt: cannot read: No such file or directory)
#pragma once

#include "cli/batch/console.h"
#include "cli/command/options.h"
#include "cli/platform/output_file.h"

namespace quolvex {

// The exit status: 1 when a real run would refuse a file, else 0.
int DryRunCommand(const Options& options, const OutputCapabilities& capabilities,
                  const RunStreams& streams);

}  // namespace quolvex
