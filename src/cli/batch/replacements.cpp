#include "cli/batch/replacements.h"

#include <string>
#include <unordered_map>

namespace quolvex {

std::vector<std::size_t> ReplacedBy(const std::vector<FileJob>& jobs,
                                    const std::vector<FileResult>& results,
                                    const std::function<std::string(const std::string&)>& fileOf) {
  std::vector<std::size_t> replacedBy(jobs.size(), kNotReplaced);
  if (jobs.size() < 2) return replacedBy;  // a file alone replaces no other's output
  std::vector<std::string> outputs(jobs.size());
  // The last file that left an output at each file.
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    if (results[k].left == FileResult::Left::kNothing) continue;
    outputs[k] = fileOf(jobs[k].outputName);
    last[outputs[k]] = k;
  }
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    if (outputs[k].empty()) continue;
    const std::size_t later = last[outputs[k]];
    if (later != k) replacedBy[k] = later;
  }
  return replacedBy;
}

}  // namespace quolvex
