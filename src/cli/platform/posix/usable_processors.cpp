#include <unistd.h>

#include "cli/platform/process_limits.h"

namespace quolvex {

// A system without affinity masks: the processors online.
std::size_t UsableProcessors() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace quolvex
