/*
 * Fills the buffer with a single read of /dev/urandom; a short read counts as failure, just like a
 * failed open.
 */
#include "cli/platform/system_random.h"

#include <fcntl.h>
#include <unistd.h>

namespace quolvex {

bool SystemRandom(unsigned char* into, std::size_t size) {
  const int random = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (random < 0) return false;
  const ssize_t got = read(random, into, size);
  close(random);
  return got == static_cast<ssize_t>(size);
}

}  // namespace quolvex
