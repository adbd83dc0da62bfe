#pragma once

#include <string_view>

namespace quolvex {

// Whether `text` begins with `head` (an empty head begins every text).
constexpr bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

}  // namespace quolvex
