/*
 * Turns the state of a run of files into text for the terminal. RunSummary works on the finished
 * results: it groups failures by their shared reason, then adds the partial outputs, the replaced
 * outputs and the totals. ProgressText instead reads the jobs' progress counters while conversions
 * may still be changing them, and fits what it finds into the given width.
 */
#include "cli/command/run_texts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "cli/batch/replacements.h"
#include "cli/batch/terminal_columns.h"
#include "cli/command/failure_reasons.h"

namespace quolvex {
namespace {

// How many names a reason that several files share lists.
constexpr std::size_t kNamedFiles = 3;

// The files that share one reason, in the order of the files.
struct Group {
  // Taken from the group's first file. Its `own` text fits that file alone, so it is printed only
  // for a group of one; larger groups use `shared`.
  FailureReason reason;
  std::vector<std::size_t> files;
};

// Each name once, in order.
std::vector<std::string> Distinct(const std::vector<std::string>& names) {
  std::vector<std::string> distinct;
  for (const std::string& name : names) {
    if (std::find(distinct.begin(), distinct.end(), name) == distinct.end())
      distinct.push_back(name);
  }
  return distinct;
}

// The first `most` names joined by ", ".
std::string Listed(const std::vector<std::string>& names, std::size_t most) {
  std::string text;
  for (std::size_t k = 0; k < names.size() && k < most; ++k) {
    if (k > 0) text += ", ";
    text += names[k];
  }
  return text;
}

std::string FailureLines(const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
                         const NameStyle& style) {
  std::vector<Group> groups;
  std::map<std::string, std::size_t> groupOf;  // by the shared reason
  for (std::size_t k = 0; k < results.size(); ++k) {
    std::optional<FailureReason> reason = FailureOf(results[k]);
    if (!reason) continue;
    // An existing entry is left alone, so groups.size() is stored only for a new reason, where it
    // is the index that push_back fills next. Indexes are kept rather than pointers because the
    // vector may move its elements as it grows.
    const auto [at, added] = groupOf.emplace(reason->shared, groups.size());
    if (added) groups.push_back(Group{std::move(*reason), {}});
    groups[at->second].files.push_back(k);
  }
  // Stable, so that within a side the reasons stay in the order of their first file. The indexes
  // in `groupOf` no longer hold after this.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.reason.side < b.reason.side; });
  std::string lines;
  for (const Group& group : groups) {
    if (group.files.size() == 1) {
      lines += "quolvex: failed: " + ShownName(jobs[group.files[0]].input, style) + ": " +
               group.reason.own + "\n";
      continue;
    }
    std::vector<std::string> names;
    for (const std::size_t file : group.files) names.push_back(ShownName(jobs[file].input, style));
    names = Distinct(names);
    const std::string listed = Listed(names, kNamedFiles);
    // The count is of files, the list of distinct names. Files A, B and C give "(A, B, C)"; a
    // fourth gives "(first: A, B, C, ...)". Three files named A, A and B give "(first: A, B,
    // ...)", so that the dots account for the name not repeated.
    lines += "quolvex: " + std::to_string(group.files.size()) + " files: " + group.reason.shared +
             (group.files.size() > kNamedFiles || names.size() < group.files.size()
                  ? " (first: " + listed + ", ...)\n"
                  : " (" + listed + ")\n");
  }
  return lines;
}

// One line for each output that later files' outputs replaced.
std::string ReplacedLines(const std::vector<FileJob>& jobs,
                          const std::vector<std::size_t>& replacedBy, const NameStyle& style) {
  std::vector<std::size_t> outputs;  // the last file of each, in the order of their first
  std::map<std::size_t, std::vector<std::string>> replaced;
  for (std::size_t k = 0; k < replacedBy.size(); ++k) {
    const std::size_t last = replacedBy[k];
    if (last == kNotReplaced) continue;
    std::vector<std::string>& earlier = replaced[last];
    // An empty list does not prove that this output is new, because a file with the same input as
    // the last one adds no name. When one input is converted three times the list stays empty
    // throughout, and only the search keeps the output from being listed twice.
    if (earlier.empty() && outputs.end() == std::find(outputs.begin(), outputs.end(), last)) {
      outputs.push_back(last);
    }
    // The last file's name is left out: it is named as the one that stays.
    if (jobs[k].input != jobs[last].input) earlier.push_back(ShownName(jobs[k].input, style));
  }
  std::string lines;
  for (const std::size_t last : outputs) {
    const std::vector<std::string>& earlier = replaced[last];
    const std::string lastName = ShownName(jobs[last].input, style);
    lines += "quolvex: replaced: " + ShownName(jobs[last].outputName, style) + ", the output of ";
    // Each replaced file had the same input as the last one, so there is no other name to give.
    if (earlier.empty()) {
      lines += lastName + ", by that of its last conversion\n";
    } else {
      const std::vector<std::string> names = Distinct(earlier);
      lines += Listed(names, names.size()) + ", by that of " + lastName + "\n";
    }
  }
  return lines;
}

}  // namespace

std::string RunSummary(const std::vector<FileJob>& jobs, const std::vector<FileResult>& results,
                       const std::vector<std::size_t>& replacedBy, const NameStyle& names) {
  std::string summary = FailureLines(jobs, results, names);
  std::size_t failures = 0;
  for (std::size_t k = 0; k < results.size(); ++k) {
    const FileResult& result = results[k];
    if (result.status != 0) ++failures;
    // A partial output that a later file replaced is no longer at that path, so it appears only
    // among the replaced ones.
    if (result.left == FileResult::Left::kPartial && replacedBy[k] == kNotReplaced) {
      summary += "quolvex: partial: " + ShownName(jobs[k].outputName, names) +
                 " holds what was converted of " + ShownName(jobs[k].input, names) +
                 " before the stop\n";
    }
  }
  summary += ReplacedLines(jobs, replacedBy, names);
  summary += "quolvex: " + std::to_string(results.size()) + " files, " + std::to_string(failures) +
             (failures == 1 ? " failure\n" : " failures\n");
  return summary;
}

std::string ProgressText(const std::vector<FileJob>& jobs, const NameStyle& names,
                         std::size_t columns) {
  std::size_t done = 0;
  // jobs.size() stands for "none running". Otherwise this is the first running file in the order
  // of the jobs, even when several run at once.
  std::size_t current = jobs.size();
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    const FileProgress& progress = *jobs[k].progress;
    // Tested before `running`, so a file with both flags set counts as done and is not shown as
    // current.
    if (progress.finished.load()) {
      ++done;
    } else if (current == jobs.size() && progress.running.load()) {
      current = k;
    }
  }
  std::string head = "quolvex: ";
  if (jobs.size() > 1) {
    head += std::to_string(done) + " of " + std::to_string(jobs.size()) + " files";
  }
  if (current == jobs.size()) return head;
  if (jobs.size() > 1) head += ", ";
  std::string percent;
  const std::int64_t size = jobs[current].progress->size.load();
  const std::int64_t decoded = jobs[current].progress->decoded.load();
  // A size of zero must not reach the division. The percentage is rounded down, 999 of 1000 being
  // 99%, and is held at 100 if more was decoded than the size says.
  if (size > 0 && decoded > 0) {
    percent = " " + std::to_string(decoded >= size ? 100 : decoded * 100 / size) + "%";
  }
  const std::string name = ShownName(jobs[current].input, names);
  // With "quolvex: 3 of 10 files, " (24 columns) and " 42%" (4), `fixed` is 28, so SEEN0004.TXT
  // needs 40 columns. At 36 the name is cut to its last 36 - 28 - 3 = 5 columns, "...4.TXT"; below
  // 35 the name and the percentage go.
  const std::size_t fixed = TerminalColumns(head) + TerminalColumns(percent);
  if (fixed + TerminalColumns(name) <= columns) return head + name + percent;
  // "..." and at least this much of the name's end, or no name at all.
  constexpr std::size_t kShortestNameEnd = 4;
  constexpr std::string_view kCut = "...";
  // Also keeps the unsigned subtraction below from wrapping: at least four columns are left for
  // the name.
  if (columns >= fixed + kCut.size() + kShortestNameEnd) {
    return head + std::string(kCut) +
           std::string(LastTerminalColumns(name, columns - fixed - kCut.size())) + percent;
  }
  // With several files `head` ends in ", " here, because the return for no running file comes
  // before that is added. With one file it stays "quolvex: ".
  if (jobs.size() > 1) head.resize(head.size() - 2);  // the ", "
  return head;
}

}  // namespace quolvex
