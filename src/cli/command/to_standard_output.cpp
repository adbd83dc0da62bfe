#include "cli/command/to_standard_output.h"

#include <string>
#include <vector>

#include "cli/batch/ordered_messages.h"
#include "cli/command/file_jobs.h"
#include "cli/command/file_texts.h"
#include "cli/command/shown_names.h"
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
  RunStreams texts = streams;
  texts.write = ToStandardError;
  texts.context = &original;
  texts.errorIsTerminal = false;  // no progress line
  Console console(texts);
  ConsoleTexts report(console);
  TextStyle style;
  style.quiet = options.quiet;
  style.names = NameStyleFor(streams.errorIsTerminal);
  FileReport events(report, style);
  std::vector<FileJob> jobs = FileJobsOf(options, capabilities, false);
  if (streams.write == nullptr) MakeStandardOutputBinary();
  int status = kSuccess;
  for (FileJob& job : jobs) {  // one: -o takes a single FILE
    job.outputName = options.outputFile;
    const FileResult result = ConvertToStream(job, events, WriteScript, &original);
    if (result.status > status) status = result.status;
  }
  return status;
}

}  // namespace quolvex
