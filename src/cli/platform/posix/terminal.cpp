/*
 * Asks the system about standard error; where no width is reported, as for a pipe, 80 columns are
 * assumed.
 */
#include "cli/platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace quolvex {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::size_t StandardErrorColumns() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace quolvex
