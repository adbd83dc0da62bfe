/*
 * Flushes earlier text in its old mode, then stops newline translation.
 */
#include "cli/platform/standard_output.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace quolvex {

void MakeStandardOutputBinary() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace quolvex
