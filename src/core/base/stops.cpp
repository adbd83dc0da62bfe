/*
 * Raises both kinds of stop as exceptions, so that the stack unwinds to whoever catches them.
 */
#include "core/base/stops.h"

#include <cstdarg>
#include <cstdio>

namespace quolvex {

void StopWithError(const char* format, ...) {
  // A longer reason is cut to 159 bytes; the throw copies it out of this buffer.
  char reason[160];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  throw ErrorStop{reason};
}

void StopWithAssertion(const char* expression, int line) { throw AssertionStop{expression, line}; }

void StopFixUpWithAssertion(const char* expression, int line, std::int32_t jumpTarget) {
  throw AssertionStop{expression, line, true, jumpTarget};
}

}  // namespace quolvex
