// Whether standard error is a terminal, and how wide it is: for the
// progress line, which only a terminal shows.
#pragma once

#include <cstddef>

namespace quolvex {

bool StandardErrorIsTerminal();
// The terminal's width in columns, 80 when it does not say.
std::size_t StandardErrorColumns();

}  // namespace quolvex
