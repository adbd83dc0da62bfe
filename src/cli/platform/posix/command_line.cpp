/*
 * Copies arguments, paths and text through byte for byte, with no conversion.
 */
#include "cli/platform/command_line.h"

namespace quolvex {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 0, argv + 1 would lie past the range's end.
  if (argc < 2) return std::vector<std::string>();
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path PathFromArgument(const std::string& utf8) {
  return std::filesystem::path(utf8);
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace quolvex
