// Which files of a run must wait for which: the run leaves what the single
// runs leave one after another, so a file waits for every earlier file
// whose output it writes too, whose output it reads, or that reads the
// output it writes. Files are told apart by where their paths lead
// (IdentityOf): two names of one file are one, and so are two names that
// differ only in case and do not exist yet, which a folder that folds case
// would make one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/convert/convert_file.h"
#include "cli/platform/file_identity.h"

namespace quolvex {

struct RunOrder {
  // For each file, the earlier files it waits for.
  std::vector<std::vector<std::size_t>> waitsFor;
  // The file that each file's output is (its identity's file), or empty
  // when it has none; for a run of two files or more.
  std::vector<std::string> outputKeys;
};

using IdentityOfPath = std::function<PathIdentity(const std::string&)>;

// Files told apart by RunIdentities, or by `identityOf` (a test's).
RunOrder OrderOf(const std::vector<FileJob>& jobs);
RunOrder OrderOf(const std::vector<FileJob>& jobs, const IdentityOfPath& identityOf);

}  // namespace quolvex
