// What the system lets this process have at once, for a run that converts
// many files side by side: the processors it may run on, the files it may
// hold open, and the threads its address space has room for.
#pragma once

#include <cstddef>

namespace quolvex {

// The processors this process may run on (its affinity, as nproc counts
// them), at least 1.
std::size_t UsableProcessors();

// Raises the limit of open files to the most the system lets this process
// have, and returns how many more it may open now.
std::size_t FreeDescriptors();

// The most threads whose stacks the address space has room for beside the
// conversions' memory, or 0 where that sets no limit (a 64-bit process).
std::size_t MostThreads();

// Whether a failure's error number (FileError::error) says that the
// process or the system had no file descriptor left.
bool OutOfDescriptors(int error);

}  // namespace quolvex
