// The files a running process holds open, read from /proc/PID/fd (Linux).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quolvex::testing {

// What each open descriptor of `pid` leads to ("/dir/#123 (deleted)" for
// a file made without a name); empty once the process has gone.
inline std::vector<std::string> OpenFilesOf(pid_t pid) {
  std::vector<std::string> targets;
  std::error_code ec;
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code gone;
    const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), gone);
    if (!gone) targets.push_back(target.string());
  }
  return targets;
}

// Those of the files `pid` holds open that are in `dir` or below it.
inline std::vector<std::string> OpenFilesIn(pid_t pid, const std::filesystem::path& dir) {
  const std::string prefix = dir.string() + "/";
  std::vector<std::string> inside;
  for (std::string& target : OpenFilesOf(pid)) {
    if (target.compare(0, prefix.size(), prefix) == 0) inside.push_back(std::move(target));
  }
  return inside;
}

}  // namespace quolvex::testing
