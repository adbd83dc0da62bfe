/*
 * Fills a buffer through getrandom, treating a partial fill as failure.
 */
#include "cli/platform/system_random.h"

#include <sys/random.h>

namespace quolvex {

bool SystemRandom(unsigned char* into, std::size_t size) {
  return getrandom(into, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace quolvex
