// "quolvex --list FILE": the rows on standard output, the messages on
// standard error.
#pragma once

#include <string>

namespace quolvex {

// The exit status. A write to standard output that fails is reported and
// ends the listing with status 1.
// `outputClosed`: standard output was closed at the start (ProcessSetup).
int ListCommand(const std::string& input, bool outputClosed);

}  // namespace quolvex
