#include <filesystem>
#include <system_error>

#include "cli/platform/command_line.h"
#include "cli/platform/file_identity.h"

namespace quolvex {

// The path with its links resolved, its letters in one case: names there
// differ only in more than the case of their letters.
std::string FileIdentity(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path path = PathFromArgument(name);
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  if (ec) resolved = std::filesystem::absolute(path, ec).lexically_normal();
  std::string key = resolved.u8string();
  for (char& ch : key) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return key;
}

}  // namespace quolvex
