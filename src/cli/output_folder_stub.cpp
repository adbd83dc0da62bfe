// A plain MakeOutputFolder: the folder and its parents made as named.
#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/output_folder.h"

namespace quolvex {

bool MakeOutputFolder(const std::filesystem::path& folder, std::string& reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  if (std::filesystem::exists(folder, ec)) {
    reason = std::string("cannot create: ") + std::strerror(ENOTDIR);
    return false;
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    reason = "cannot create: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace quolvex
