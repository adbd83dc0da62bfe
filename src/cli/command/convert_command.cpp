#include "cli/command/convert_command.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cli/batch/console.h"
#include "cli/batch/ordered_messages.h"
#include "cli/batch/progress_line.h"
#include "cli/batch/replacements.h"
#include "cli/batch/run_files.h"
#include "cli/batch/run_order.h"
#include "cli/command/dry_run.h"
#include "cli/command/file_jobs.h"
#include "cli/command/file_texts.h"
#include "cli/command/run_report.h"
#include "cli/command/run_texts.h"
#include "cli/command/shown_names.h"
#include "cli/command/to_standard_output.h"
#include "cli/platform/command_line.h"
#include "cli/platform/output_folder.h"
#include "cli/platform/process_setup.h"
#include "cli/platform/terminal.h"

namespace quolvex {
namespace {

// Each file's texts, in the order of the files.
class OrderedReports final : public RunEvents {
 public:
  OrderedReports(Console& console, std::size_t files, const TextStyle& style)
      : messages_(console, files) {
    reports_.reserve(files);
    for (std::size_t k = 0; k < files; ++k) {
      reports_.push_back(std::make_unique<Report>(messages_, k, style));
    }
  }

  FileEvents& For(std::size_t file) override { return *reports_[file]; }

 private:
  // A file's texts, and the end of them.
  class Report final : public FileEvents {
   public:
    Report(OrderedMessages& messages, std::size_t file, const TextStyle& style)
        : messages_(messages), file_(file), texts_(messages.For(file), style) {}
    void Started(const FileJob& job) override { texts_.Started(job); }
    void Ended(const FileJob& job, const FileResult& result) override {
      texts_.Ended(job, result);
      messages_.Finished(file_);
    }

   private:
    OrderedMessages& messages_;
    std::size_t file_;
    FileReport texts_;
  };

  OrderedMessages messages_;
  std::vector<std::unique_ptr<Report>> reports_;
};

}  // namespace

RunStreams ProgramStreams() {
  RunStreams streams;
  streams.errorIsTerminal = StandardErrorIsTerminal();
  if (streams.errorIsTerminal) streams.columns = StandardErrorColumns();
  return streams;
}

int ConvertCommand(const Options& options, const OutputCapabilities& capabilities,
                   const RunStreams& streams, ProgressDelays delays) {
  if (options.dryRun) return DryRunCommand(options, capabilities, streams);
  if (options.outputFile == "-") return ToStandardOutputCommand(options, capabilities, streams);
  Console console(streams);
  std::atomic<bool> modeNoteSaid{false};
  TextStyle style;
  style.quiet = options.quiet;
  style.modeNoteSaid = &modeNoteSaid;
  style.names = NameStyleFor(streams.errorIsTerminal);
  if (!options.outputFolder.empty()) {
    try {
      MakeOutputFolder(PathFromArgument(options.outputFolder));
    } catch (FileError& error) {
      error.path = options.outputFolder;
      PrintRunRefusal(console, error, style.names);
      return kRejected;
    }
  }
  std::vector<FileJob> jobs = FileJobsOf(options, capabilities, true);
  const std::size_t files = jobs.size();
  const bool showsProgress = streams.errorIsTerminal && !options.quiet;
  // Each file's progress, kept only for the line that shows it.
  std::vector<FileProgress> progress(showsProgress ? files : 0);
  for (std::size_t k = 0; k < progress.size(); ++k) jobs[k].progress = &progress[k];
  // A single file waits for none, and RunFiles runs it without an order.
  const RunOrder order = files > 1 ? OrderOf(jobs) : RunOrder();
  if (files > 1) KeepFreedBuffers();

  std::unique_ptr<OutputFile> report;
  if (!OpenReportOrRefuse(options.reportFile, jobs, capabilities, console, style.names, report)) {
    return kRejected;
  }

  OrderedReports reports(console, files, style);
  // -r without -j runs its files one at a time.
  const std::size_t threads = ThreadsFor(options.batch() ? options.jobs : 1, files);
  // A signal that ends the process ends the run as it ends a single run:
  // its handler removes every conversion's temporary file (process setup).
  std::vector<FileResult> results;
  {
    const ProgressLine line(
        showsProgress, console,
        [&jobs, &style, &streams] {
          // One column short: a full line wraps on some terminals.
          return ProgressText(jobs, style.names, streams.columns > 1 ? streams.columns - 1 : 1);
        },
        delays);
    results = RunFiles(jobs, order, threads, reports);
  }
  int status = kSuccess;
  for (const FileResult& result : results) status = std::max(status, result.status);
  const std::vector<std::size_t> replacedBy = ReplacedBy(jobs, results);
  if (files > 1) console.Print(stderr, RunSummary(jobs, results, replacedBy, style.names));
  if (report) {
    try {
      FinishReport(*report, options.reportFile, RunReport(jobs, results, replacedBy));
    } catch (const FileError& error) {
      console.Print(stderr, FileErrorText(error, style.names));
      status = std::max<int>(status, kRejected);
    }
  }
  return status;
}

}  // namespace quolvex
