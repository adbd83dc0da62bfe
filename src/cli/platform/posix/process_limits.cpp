#include "cli/platform/process_limits.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace quolvex {
namespace {

// The descriptors open now: a descriptor that fcntl knows is open. Only
// the first few thousand are looked at: a process started with more open
// is rare, and the limit that counts is the one raised here.
std::size_t OpenDescriptors(rlim_t limit) {
  constexpr rlim_t kMostLookedAt = 4096;
  const int last = static_cast<int>(limit < kMostLookedAt ? limit : kMostLookedAt);
  std::size_t open = 0;
  for (int fd = 0; fd < last; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) ++open;
  }
  return open;
}

}  // namespace

std::size_t FreeDescriptors() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur != limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  // An unlimited count still stops at the largest descriptor number.
  constexpr rlim_t kMostCounted = 1 << 20;
  const rlim_t usable = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMostCounted
                            ? kMostCounted
                            : limit.rlim_cur;
  const std::size_t open = OpenDescriptors(usable);
  return usable > open ? static_cast<std::size_t>(usable) - open : 0;
}

// Under a limit of address space (ulimit -v) a thread's stack, as large as
// the stack limit, takes its share: the threads' stacks take at most half
// of it, the conversions' memory the rest. A 32-bit process has little
// address space whatever the limit.
std::size_t MostThreads() {
  constexpr rlim_t kDefaultStack = rlim_t{8} << 20;
  const std::size_t bitsLimit = sizeof(void*) < 8 ? 64 : 0;
  struct rlimit space {};
  if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return bitsLimit;
  struct rlimit stack {};
  rlim_t stackSize = kDefaultStack;
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY &&
      stack.rlim_cur > 0) {
    stackSize = stack.rlim_cur;
  }
  const rlim_t threads = space.rlim_cur / (2 * stackSize);
  const std::size_t most = threads > 0 ? static_cast<std::size_t>(threads) : 1;
  return bitsLimit != 0 && bitsLimit < most ? bitsLimit : most;
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace quolvex
