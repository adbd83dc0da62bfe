// Which files of a run must wait for which: the run leaves what the single
// runs leave one after another, so a file waits for every earlier file
// whose output it writes too, whose output it reads, or that reads the
// output it writes. Files are told apart by the file that their paths
// lead to (FileIdentity).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/convert/convert_file.h"

namespace quolvex {

struct RunOrder {
  // The file that each file's output is, or empty when it has none.
  std::vector<std::string> outputKeys;
  // For each file, the earlier files it waits for.
  std::vector<std::vector<std::size_t>> waitsFor;
};

RunOrder OrderOf(const std::vector<FileJob>& jobs);

}  // namespace quolvex
