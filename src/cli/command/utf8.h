// UTF-8 as the shell's texts need it: where a valid character ends, for
// the report's paths and the names shown on a terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace quolvex {

// The length of the valid UTF-8 character at `text[at]` (1 to 4), or 0
// when the bytes there are none: a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate or a code point above U+10FFFF.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

}  // namespace quolvex
