/*
 * Turns the command's paths into a list of jobs that keeps their order. FileJobsOf expands
 * wildcards for a batch, then hands each path to a Gathering, which adds one job for a plain file
 * or one for each entry found in a walked folder. What cannot be read becomes a job with a refusal
 * at its place in the list instead of ending the gathering. The settings that all jobs share are
 * filled in last, in one pass.
 */
#include "cli/command/file_jobs.h"

#include <map>
#include <optional>
#include <string>

#include "cli/convert/output_name.h"
#include "cli/platform/command_line.h"
#include "cli/platform/folder_walk.h"
#include "cli/platform/output_folder.h"
#include "cli/platform/wildcards.h"

namespace quolvex {
namespace {

// `path` replaces whatever path the error carried, so that the message names the file or folder as
// the run spells it.
FileJob Refused(const std::string& input, Refusal refusal, FileError error, std::string path) {
  FileJob job;
  job.input = input;
  job.refusal = refusal;
  error.path = std::move(path);
  job.refusalError = std::move(error);
  return job;
}

// The folder part of a relative path, empty for a file of the folder
// itself.
std::string FolderPart(const std::string& relative) {
  // Both separators count on every platform: "a/b/C.TXT" gives "a/b", and "C.TXT" gives an empty
  // text.
  const std::size_t separator = relative.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : relative.substr(0, separator);
}

// Gathers the jobs in order, and makes the output folders below -d as a
// walk needs them.
class Gathering {
 public:
  // Keeps a reference to `options`, which must outlive this object.
  Gathering(const Options& options, bool makeFolders)
      : options_(options), makeFolders_(makeFolders) {}

  void File(const std::string& input) {
    FileJob job;
    job.input = input;
    if (options_.outputFile.empty()) {
      job.outputName = OutputNameOf(input, options_.outputFolder);
    } else {
      job.outputName = options_.outputFile;
    }
    jobs_.push_back(std::move(job));
  }

  void Walked(const std::string& folder) {
    std::vector<FoundFile> found;
    try {
      found = WalkFolder(folder, options_.iglobs);
    } catch (const FileError& error) {
      jobs_.push_back(Refused(folder, Refusal::kUnreadableInput, error, folder));
      return;
    }
    for (FoundFile& file : found) {
      // An empty relative path stands for the walked folder itself, so nothing is joined to it.
      const std::string input = file.relative.empty() ? folder : JoinPath(folder, file.relative);
      if (file.error) {
        jobs_.push_back(Refused(input, Refusal::kUnreadableInput, *file.error, input));
      } else {
        jobs_.push_back(BelowOutputFolder(input, file.relative));
      }
    }
  }

  std::vector<FileJob>& jobs() { return jobs_; }

 private:
  // A walked file's job: its output beside it, or at its path below -d.
  FileJob BelowOutputFolder(const std::string& input, const std::string& relative) {
    FileJob job;
    job.input = input;
    if (options_.outputFolder.empty()) {
      job.outputName = OutputNameOf(input, std::string());
      return job;
    }
    if (const std::optional<std::string> name = OutputName(relative)) {
      job.outputName = JoinPath(options_.outputFolder, *name);
    }
    const std::string below = FolderPart(relative);
    // A file directly in the walked folder goes into -d itself, which is not made here. Without
    // makeFolders_, as in a dry run, the job is returned before anything is made on the disk.
    if (below.empty() || !makeFolders_) return job;
    const std::string folder = JoinPath(options_.outputFolder, below);
    const auto made = madeFolders_.find(folder);
    std::optional<FileError> failure;
    if (made != madeFolders_.end()) {
      failure = made->second;
    } else {
      try {
        MakeOutputFolder(PathFromArgument(folder));
      } catch (const FileError& error) {
        failure = error;
      }
      // A failure is remembered like a success: a second file of the same folder gets the same
      // refusal without another attempt to make it.
      madeFolders_.emplace(folder, failure);
    }
    if (failure) {
      job.refusal = Refusal::kOutputRefused;
      job.refusalError = *failure;
      job.refusalError->path = folder;
    }
    return job;
  }

  const Options& options_;
  bool makeFolders_;
  std::vector<FileJob> jobs_;
  // Each output folder below -d, made once: empty, or why it could not be.
  std::map<std::string, std::optional<FileError>> madeFolders_;
};

}  // namespace

bool RunsAsBatch(const Options& options) { return options.batch() || options.recursive; }

std::vector<FileJob> FileJobsOf(const Options& options, const OutputCapabilities& capabilities,
                                bool makeFolders) {
  const bool batch = RunsAsBatch(options);
  Gathering gathering(options, makeFolders);
  const auto gather = [&options, &gathering](const std::string& path) {
    if (options.recursive && IsFolder(path)) {
      gathering.Walked(path);
    } else {
      gathering.File(path);
    }
  };
  if (batch) {
    for (const ExpandedFile& file : ExpandWildcards(options.files)) {
      if (file.refusal) {
        gathering.jobs().push_back(
            Refused(file.path, Refusal::kUnreadableInput, *file.refusal, file.path));
      } else {
        gather(file.path);
      }
    }
  } else {
    for (const std::string& file : options.files) gather(file);  // as given: no wildcards
  }
  std::vector<FileJob>& jobs = gathering.jobs();
  // Done after the gathering so that refused jobs get these settings as well.
  for (FileJob& job : jobs) {
    job.keepPreviousOnStop = options.keepPreviousOnStop;
    job.keepUnchanged = options.keepUnchanged;
    job.mayBeOption = !options.optionsEnded;
    job.capabilities = capabilities;
    job.folderHint = !options.recursive;
    job.wildcardHint = !batch && ProgramExpandsWildcards();
  }
  // `jobs` is a reference into `gathering`, so without the move the whole list would be copied;
  // `gathering` is not used again.
  return std::move(jobs);
}

}  // namespace quolvex
