/*
 * Goes over the results twice: first to learn which file was the last to leave each output, then
 * to write the lines in the order of the files, with the counts at the end.
 */
#include "cli/batch/run_summary.h"

#include <cstddef>
#include <unordered_map>

namespace quolvex {

std::string RunSummary(const std::vector<std::string>& inputs,
                       const std::vector<FileResult>& results,
                       const std::vector<std::string>& outputKeys) {
  // The file whose output each output finally is.
  std::unordered_map<std::string, std::size_t> lastLeft;
  for (std::size_t k = 0; k < results.size(); ++k) {
    if (results[k].left != FileResult::Left::kNothing) lastLeft[outputKeys[k]] = k;
  }
  std::string summary;
  std::size_t failures = 0;
  for (std::size_t k = 0; k < results.size(); ++k) {
    const FileResult& result = results[k];
    if (result.status != 0) {
      ++failures;
      summary += "quolvex: failed: " + inputs[k] + "\n";
    }
    if (result.left == FileResult::Left::kNothing) continue;
    const std::size_t last = lastLeft[outputKeys[k]];
    // If files 0 and 2 left the same key, lastLeft holds 2: file 0 is told as replaced by file 2,
    // and file 2 is not. A partial output that was replaced is told only as replaced, since its
    // content is gone.
    if (last != k) {
      summary += "quolvex: replaced: " + result.outputName + ", the output of " + inputs[k] +
                 ", by that of " + inputs[last] + "\n";
    } else if (result.left == FileResult::Left::kPartial) {
      summary += "quolvex: partial: " + result.outputName + " holds what was converted of " +
                 inputs[k] + " before the stop\n";
    }
  }
  summary += "quolvex: " + std::to_string(results.size()) + " files, " + std::to_string(failures) +
             (failures == 1 ? " failure\n" : " failures\n");
  return summary;
}

}  // namespace quolvex
