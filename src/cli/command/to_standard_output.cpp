/*
 * Converts the run's jobs straight to standard output while the texts about them go to standard
 * error. Two sets of streams share the work: the caller's own, which WriteScript uses for the
 * script, and a copy given to the Console, whose writer sends whatever it gets through
 * ToStandardError. The optional report is opened before the first conversion and finished after
 * the last.
 */
#include "cli/command/to_standard_output.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/batch/ordered_messages.h"
#include "cli/batch/replacements.h"
#include "cli/command/file_jobs.h"
#include "cli/command/file_texts.h"
#include "cli/command/run_report.h"
#include "cli/command/shown_names.h"
#include "cli/convert/exit_status.h"
#include "cli/listing/script_to_stream.h"
#include "cli/platform/command_line.h"
#include "cli/platform/standard_output.h"

namespace quolvex {
namespace {

// The run's texts, all on standard error: standard output holds the script.
void ToStandardError(std::FILE*, std::string_view text, void* context) {
  const RunStreams& streams = *static_cast<const RunStreams*>(context);
  if (streams.write != nullptr) {
    streams.write(stderr, text, streams.context);
  } else {
    Print(stderr, text);
  }
}

void WriteScript(std::string_view bytes, void* context) {
  const RunStreams& streams = *static_cast<const RunStreams*>(context);
  if (streams.write != nullptr) {
    streams.write(stdout, bytes, streams.context);
  } else {
    WriteStandardOutput(bytes);
  }
}

class ConsoleTexts final : public FileTexts {
 public:
  explicit ConsoleTexts(Console& console) : console_(console) {}
  void Out(std::string_view text) override { console_.Print(stdout, text); }
  void Err(std::string_view text) override { console_.Print(stderr, text); }

 private:
  Console& console_;
};

}  // namespace

int ToStandardOutputCommand(const Options& options, const OutputCapabilities& capabilities,
                            const RunStreams& streams) {
  RunStreams original = streams;
  RunStreams onError = streams;
  onError.write = ToStandardError;
  // The redirected writer needs the caller's own writer and context, so it gets a pointer to
  // `original`, which has to outlive the console's use. Pointing it at `onError` would make
  // ToStandardError call itself.
  onError.context = &original;
  onError.errorIsTerminal = false;  // no progress line
  Console console(onError);
  ConsoleTexts texts(console);
  TextStyle style;
  style.quiet = options.quiet;
  // Asked of `streams`, because the flag in `onError` has just been cleared.
  style.names = NameStyleFor(streams.errorIsTerminal);
  FileReport events(texts, style);
  std::vector<FileJob> jobs = FileJobsOf(options, capabilities, false);
  for (FileJob& job : jobs) job.outputName = options.outputFile;  // one: -o takes a single FILE
  std::unique_ptr<OutputFile> report;
  if (!OpenReportOrRefuse(options.reportFile, jobs, capabilities, console, style.names, report)) {
    return kRejected;
  }
  if (streams.write == nullptr) MakeStandardOutputBinary();
  std::vector<FileResult> results;
  int status = kSuccess;
  for (const FileJob& job : jobs) {
    results.push_back(ConvertToStream(job, events, WriteScript, &original));
    // The highest status wins: 1 then 3 gives 3, and a later 0 lowers nothing.
    status = std::max(status, results.back().status);
  }
  if (report) {
    try {
      FinishReport(*report, options.reportFile,
                   RunReport(jobs, results, ReplacedBy(jobs, results)));
    } catch (const FileError& error) {
      console.Print(stderr, FileErrorText(error, style.names));
      // A failed report turns 0 into 1 but leaves 3 alone.
      status = std::max<int>(status, kRejected);
    }
  }
  return status;
}

}  // namespace quolvex
