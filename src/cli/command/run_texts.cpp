#include "cli/command/run_texts.h"

#include <cstddef>
#include <cstdint>

#include "cli/batch/replacements.h"

namespace quolvex {

std::string RunSummary(const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
                       const std::vector<std::size_t>& replacedBy) {
  std::string summary;
  std::size_t failures = 0;
  for (std::size_t k = 0; k < results.size(); ++k) {
    const FileResult& result = results[k];
    const std::string& input = jobs[k].input;
    if (result.status != 0) {
      ++failures;
      summary += "quolvex: failed: " + input + "\n";
    }
    if (result.left == FileResult::Left::kNothing) continue;
    if (replacedBy[k] != kNotReplaced) {
      summary += "quolvex: replaced: " + jobs[k].outputName + ", the output of " + input +
                 ", by that of " + jobs[replacedBy[k]].input + "\n";
    } else if (result.left == FileResult::Left::kPartial) {
      summary += "quolvex: partial: " + jobs[k].outputName + " holds what was converted of " +
                 input + " before the stop\n";
    }
  }
  summary += "quolvex: " + std::to_string(results.size()) + " files, " + std::to_string(failures) +
             (failures == 1 ? " failure\n" : " failures\n");
  return summary;
}

std::string ProgressText(const std::vector<FileJob>& jobs) {
  std::size_t done = 0;
  std::size_t current = jobs.size();
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const FileProgress& progress = *jobs[k].progress;
    if (progress.finished.load()) {
      ++done;
    } else if (current == jobs.size() && progress.running.load()) {
      current = k;
    }
  }
  std::string text = "quolvex: ";
  if (jobs.size() > 1) {
    text += std::to_string(done) + " of " + std::to_string(jobs.size()) + " files";
    if (current < jobs.size()) text += ", ";
  }
  if (current < jobs.size()) {
    text += jobs[current].input;
    const std::int64_t size = jobs[current].progress->size.load();
    const std::int64_t decoded = jobs[current].progress->decoded.load();
    if (size > 0 && decoded > 0) {
      text += " " + std::to_string(decoded >= size ? 100 : decoded * 100 / size) + "%";
    }
  }
  return text;
}

}  // namespace quolvex
