/*
 * Creates a folder with its missing parents and judges success by what exists afterwards.
 */
#include "cli/platform/output_folder.h"

#include <cerrno>
#include <system_error>

namespace quolvex {

void MakeOutputFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::error_code statusError;
  // A folder that already existed, or appeared meanwhile, is a success whatever `ec` holds.
  if (std::filesystem::is_directory(folder, statusError)) return;
  if (ec && ec != std::errc::file_exists) {
    throw FileError{FileAction::kCreate, std::string(), ec.value(), ec.message()};
  }
  throw SystemFileError(FileAction::kCreate, ENOTDIR);
}

}  // namespace quolvex
