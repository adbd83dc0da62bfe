#include "cli/platform/system_random.h"

namespace quolvex {

// The names need not be secret on Windows, where CREATE_NEW never opens a
// file that exists: the caller's seeded generator is enough.
bool SystemRandom(unsigned char*, std::size_t) { return false; }

}  // namespace quolvex
