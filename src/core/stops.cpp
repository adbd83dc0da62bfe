/*
 * Raises both stops as C++ exceptions.
 */
#include "stops.h"

#include <utility>

namespace quolvex {

void Error(std::string reason) { throw ErrorStop{std::move(reason)}; }

// Only the pointer is kept, so `expression` must outlive the unwinding.
void Assertion(const char* expression, int line) { throw AssertionStop{expression, line}; }

}  // namespace quolvex
