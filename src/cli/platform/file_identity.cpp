#include "cli/platform/file_identity.h"

namespace quolvex {

bool SameFile(const std::string& a, const std::string& b) {
  switch (CompareExistingFiles(a, b)) {
    case Existing::kSame:
      return true;
    case Existing::kDifferent:
      return false;
    case Existing::kNeither:
      break;
  }
  return FileIdentity(a) == FileIdentity(b);
}

}  // namespace quolvex
