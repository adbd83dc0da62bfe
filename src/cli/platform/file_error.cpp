/*
 * Builds FileError values from an errno value or from the program's own words.
 */
#include "cli/platform/file_error.h"

#include <cstring>
#include <utility>

namespace quolvex {

FileError SystemFileError(FileAction action, int error) {
  return FileError{action, std::string(), error, SystemReason(error)};
}

FileError OwnFileError(FileAction action, std::string reason) {
  return FileError{action, std::string(), 0, std::move(reason)};
}

std::string SystemReason(int error) {
  // strerror(0) would describe success, so 0 gets a text of its own.
  return error != 0 ? std::strerror(error) : "the system gives no reason";
}

}  // namespace quolvex
