// How many threads a run may work on, and starting one that may not start:
// every thread of a run, the conversions' and any other, asks here.
#pragma once

#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace quolvex {

// The most conversions that may run at once in this process, at least 1:
// each holds a few files open (the limit of open files is raised to the
// most it may be, once, on the first call), and on a 32-bit system each
// thread's stack takes address space.
std::size_t ConcurrentConversions();

// The threads a run converts `files` on: `jobs` of them (0: one per
// processor that the process may run on), at most one per file, at most
// ConcurrentConversions(), and at least one.
std::size_t ThreadsFor(int jobs, std::size_t files);

// The threads that put outputs in place beside `threads` converting ones
// over `files` files: one for each converting thread, within what the
// budget leaves (each such thread's stack, and an output it holds open,
// take no more than a conversion's share); none for one file, nor under a
// limit of address space.
std::size_t PlacersFor(std::size_t threads, std::size_t files);

// Starts `thread` on `work`; false when the system cannot start a thread
// (too many threads, no memory for its stack), and then the caller does
// the work itself.
template <typename Work>
bool TryStartThread(std::thread& thread, Work&& work) {
  try {
    thread = std::thread(std::forward<Work>(work));
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace quolvex
