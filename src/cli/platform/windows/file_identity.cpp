#include "cli/platform/file_identity.h"

#include <filesystem>
#include <system_error>

#include "cli/platform/command_line.h"
#include "cli/platform/windows/windows_api.h"

namespace quolvex {
namespace {

// An existing file by its volume and file index, links followed; empty
// when it cannot be opened.
std::string VolumeAndIndex(const std::filesystem::path& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return std::string();
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

}  // namespace

// A name that does not exist yet by its path with the links resolved, its
// letters in one case: names there differ only in more than the case of
// their letters.
PathIdentity IdentityOf(const std::string& name) {
  const std::filesystem::path path = PathFromArgument(name);
  if (std::string existing = VolumeAndIndex(path); !existing.empty()) {
    return {existing, std::string()};
  }
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  if (ec) resolved = std::filesystem::absolute(path, ec).lexically_normal();
  std::string key = FoldedCase(resolved.u8string());
  return {key, key};
}

Existing CompareExistingFiles(const std::string& a, const std::string& b) {
  const std::string first = VolumeAndIndex(PathFromArgument(a));
  const std::string second = VolumeAndIndex(PathFromArgument(b));
  if (!first.empty() && !second.empty()) {
    return first == second ? Existing::kSame : Existing::kDifferent;
  }
  return !first.empty() || !second.empty() ? Existing::kDifferent : Existing::kNeither;
}

PathIdentity RunIdentities::Of(const std::string& path) { return IdentityOf(path); }

}  // namespace quolvex
