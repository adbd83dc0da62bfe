// What the process sets up once, at its start, before any conversion runs
// and while it has one thread: the signals, the standard streams, and the
// facts about the system that every output file then reads.
#pragma once

namespace quolvex {

// Called first. A closed standard output or a file-size limit then makes a
// write fail, with an error that is reported, instead of killing the run; a
// standard stream that was closed is opened on the null device, so that an
// output file never takes its place and receives a message; and every
// signal that would end the process removes the temporary files of the
// conversions under way first (pending_removals.h).
void PrepareProcess();

// The file-creation mask (umask) that the process started with: the mode
// of a new output is 0666 without it. Read once here because reading it
// means setting it, which would race with the threads of other conversions.
unsigned CreationMask();

// Whether a file made without a name can be given one when it is complete:
// on Linux through /proc/self/fd. False on other systems and before
// PrepareProcess.
bool CanNameUnnamedFiles();

}  // namespace quolvex
