// The columns that text takes on a terminal, for lines that must fit its
// width: UTF-8, a character of three bytes or more (the CJK ones) counted
// as two.
#pragma once

#include <cstddef>
#include <string_view>

namespace quolvex {

std::size_t TerminalColumns(std::string_view text);
// The end of `text` that fits in `columns`, cut at a character's start.
std::string_view LastTerminalColumns(std::string_view text, std::size_t columns);

}  // namespace quolvex
