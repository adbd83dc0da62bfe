#include "cli/platform/file_identity.h"

namespace quolvex {

bool SameFile(const std::string& a, const std::string& b) {
  return FileIdentity(a) == FileIdentity(b);
}

}  // namespace quolvex
