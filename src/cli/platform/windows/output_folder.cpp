#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/platform/output_folder.h"

namespace quolvex {

bool MakeOutputFolder(const std::filesystem::path& folder, std::string& reason) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::error_code statusError;
  if (std::filesystem::is_directory(folder, statusError)) return true;
  reason = std::string("cannot create: ") +
           (ec && ec != std::errc::file_exists ? ec.message() : std::strerror(ENOTDIR));
  return false;
}

}  // namespace quolvex
