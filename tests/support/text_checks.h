// Whether a text begins or ends with another, for the checks of the tests
// and the fuzzer on what a run printed.
#pragma once

#include <string_view>

namespace quolvex::testing {

inline bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

inline bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace quolvex::testing
