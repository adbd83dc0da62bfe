/*
 * Defines a call that does nothing, since POSIX streams have no separate text mode.
 */
#include "cli/platform/standard_output.h"

namespace quolvex {

void MakeStandardOutputBinary() {}

}  // namespace quolvex
