/*
 * Opens the wide path as it is, in binary without newline translation.
 */
#include "cli/platform/scenario_open.h"

#include <cstdio>

namespace quolvex {

std::FILE* OpenScenarioStream(const std::filesystem::path& path) {
  return _wfopen(path.c_str(), L"rb");
}

}  // namespace quolvex
