#include "cli/command/dry_run.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "cli/batch/ordered_messages.h"
#include "cli/batch/run_order.h"
#include "cli/command/file_jobs.h"
#include "cli/command/file_texts.h"
#include "cli/convert/exit_status.h"
#include "cli/platform/command_line.h"
#include "cli/platform/file_identity.h"
#include "cli/platform/folder_walk.h"

namespace quolvex {
namespace {

// A message's first line, without "quolvex: ".
std::string WithoutPrefix(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  const std::string prefix = "quolvex: ";
  if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
  return line;
}

// What a real run would print on standard error for a file.
class ErrorText final : public FileTexts {
 public:
  void Out(std::string_view) override {}
  void Err(std::string_view text) override { text_.append(text); }

  std::string Reason() const { return WithoutPrefix(text_); }

 private:
  std::string text_;
};

std::string RefusalOf(const FileJob& job, const FileResult& result) {
  ErrorText text;
  FileReport(text).Ended(job, result);
  return text.Reason();
}

// The earlier files that file `k` would wait for, those that would be
// refused left out: the last one whose output it writes too, and the
// others.
std::string WaitsOf(const std::vector<FileJob>& jobs, const RunOrder& order,
                    const std::vector<bool>& refused, std::size_t k) {
  std::size_t replaced = jobs.size();
  const std::string& key = order.outputKeys[k];
  for (std::size_t earlier = 0; earlier < k && !key.empty(); ++earlier) {
    if (!refused[earlier] && order.outputKeys[earlier] == key) replaced = earlier;
  }
  std::string waits;
  if (replaced < jobs.size()) waits += " (replaces the output of " + jobs[replaced].input + ")";
  std::string others;
  for (const std::size_t earlier : order.waitsFor[k]) {
    if (refused[earlier] || earlier == replaced) continue;
    others += (others.empty() ? "" : ", ") + jobs[earlier].input;
  }
  if (!others.empty()) waits += " (waits for " + others + ")";
  return waits;
}

// The output folder that a real run would fail to make: a name that is
// there and is not a folder. Nothing else can be told without making it.
bool OutputFolderRefused(const Options& options, std::string& line) {
  if (options.outputFolder.empty() || !options.outputFile.empty()) return false;
  std::error_code ec;
  const std::filesystem::path folder = PathFromArgument(options.outputFolder);
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec)) ||
      IsFolder(options.outputFolder)) {
    return false;
  }
  FileError error = SystemFileError(FileAction::kCreate, ENOTDIR);
  error.path = options.outputFolder;
  line = options.outputFolder + " (refused: " + WithoutPrefix(FileErrorText(error)) + ")\n";
  return true;
}

}  // namespace

int DryRunCommand(const Options& options, const OutputCapabilities& capabilities,
                  const RunStreams& streams) {
  Console console(streams);
  std::string line;
  if (OutputFolderRefused(options, line)) {
    console.Print(stdout, line);
    return kRejected;
  }
  const std::vector<FileJob> jobs = FileJobsOf(options, capabilities, false);
  const RunOrder order = OrderOf(jobs);
  std::vector<FileResult> checks;
  std::vector<bool> refused;
  std::set<std::string> written;  // the outputs of the files so far
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    // An input that a file before it writes is read once that one is done.
    if (jobs.size() > 1 && written.count(FileIdentity(jobs[k].input)) != 0 &&
        !jobs[k].outputName.empty()) {
      checks.emplace_back();
    } else {
      checks.push_back(CheckFile(jobs[k]));
    }
    refused.push_back(checks.back().status != kSuccess);
    if (!refused.back() && !order.outputKeys[k].empty()) written.insert(order.outputKeys[k]);
  }
  int status = kSuccess;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    line = jobs[k].input;
    if (!jobs[k].outputName.empty()) line += " -> " + jobs[k].outputName;
    if (refused[k]) {
      line += " (refused: " + RefusalOf(jobs[k], checks[k]) + ")";
      status = kRejected;
    } else {
      line += WaitsOf(jobs, order, refused, k);
    }
    console.Print(stdout, line + "\n");
  }
  return status;
}

}  // namespace quolvex
