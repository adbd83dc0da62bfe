// Known lines that the target engine spells differently. Tested against the
// whole pending line after every append.
#pragma once

#include <string>

namespace quolvex {

// Replaces `line` by the first rewrite whose signature it begins with.
void ApplyLineRewrites(std::string& line);

}  // namespace quolvex
