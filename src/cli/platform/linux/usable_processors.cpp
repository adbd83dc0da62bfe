#include <sched.h>
#include <unistd.h>

#include <cerrno>

#include "cli/platform/process_limits.h"

namespace quolvex {

// The processors of the affinity mask, as taskset and cgroups' cpusets
// leave them; a mask larger than the default set is asked for again.
std::size_t UsableProcessors() {
  for (int processors = CPU_SETSIZE; processors <= (1 << 16); processors *= 4) {
    cpu_set_t* set = CPU_ALLOC(processors);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(size, set);
    const bool known = sched_getaffinity(0, size, set) == 0;
    const int count = known ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (known) return count > 0 ? static_cast<std::size_t>(count) : 1;
    if (errno != EINVAL) break;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace quolvex
