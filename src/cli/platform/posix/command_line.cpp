#include "cli/platform/command_line.h"

namespace quolvex {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path PathFromArgument(const std::string& utf8) {
  return std::filesystem::path(utf8);
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace quolvex
