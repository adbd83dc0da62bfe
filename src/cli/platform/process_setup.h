// What the process sets up once, at its start, before any conversion runs
// and while it has one thread: the signals, the standard streams, and the
// facts about the system that every output file then reads.
#pragma once

#include "cli/platform/output_file.h"

namespace quolvex {

// What PrepareProcess found.
struct ProcessSetup {
  OutputCapabilities capabilities;
  // Standard output was closed when the program started: it is open on the
  // null device now, and a command whose output is the point says so.
  bool standardOutputClosed = false;
};

// Called first. A closed standard output or a file-size limit then makes a
// write fail, with an error that is reported, instead of killing the run; a
// standard stream that was closed is opened on the null device, so that an
// output file never takes its place and receives a message. Every signal
// that would end the process is made to remove the temporary files of the
// conversions under way first (pending_removals.h), but only when the first
// temporary file is about to be made (InstallCleanupOnce). Returns what output
// files may use (the creation mask is read here, once, because reading it
// means setting it, which would race with the threads of conversions) and
// whether standard output was closed.
ProcessSetup PrepareProcess();

// What PrepareProcess finds that output files may use, found without
// setting anything else up (for the tests, which run that same path).
OutputCapabilities SystemCapabilities();

// Conversion after conversion allocates the same buffers of a megabyte or
// so: a run of several files asks the allocator to keep them once freed.
void KeepFreedBuffers();

}  // namespace quolvex
