#include "cli/platform/wildcards.h"

namespace quolvex {

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files) { return files; }

}  // namespace quolvex
