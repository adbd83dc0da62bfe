// Random bytes from the system, for names that must not be guessed.
#pragma once

#include <cstddef>

namespace quolvex {

// Fills `into` with `size` random bytes; false when the system gives none
// (the caller then makes its own).
bool SystemRandom(unsigned char* into, std::size_t size);

}  // namespace quolvex
