// The shell around the conversion: reads the command line and hands it to
// the command it names. Everything else happens in the core.
#include <new>
#include <string>
#include <vector>

#include "cli/batch/run_files.h"
#include "cli/platform/command_line.h"
#include "cli/batch/console.h"
#include "cli/listing/list_file.h"
#include "cli/command/outcome_texts.h"
#include "cli/command/options.h"
#include "cli/platform/process_setup.h"

int main(int argc, char** argv) {
  quolvex::PrepareProcess();
  const std::vector<std::string> args = quolvex::CommandLineArguments(argc, argv);
  const quolvex::Options options = quolvex::ParseOptions(
      std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  try {
    switch (options.command) {
      case quolvex::Command::kHelp:
        quolvex::Print(stdout, quolvex::HelpText());
        return quolvex::kSuccess;
      case quolvex::Command::kVersion:
        quolvex::Print(stdout, quolvex::VersionText());
        return quolvex::kSuccess;
      case quolvex::Command::kConvert:
        return quolvex::ConvertFiles(options);
      case quolvex::Command::kList:
        return quolvex::ListFile(options.files.front());
      case quolvex::Command::kUsageError:
        break;
    }
  } catch (const std::bad_alloc&) {  // outside the conversions, which report their own
    quolvex::Print(stderr, "quolvex: out of memory\n");
    quolvex::Print(stdout, quolvex::kErrorLine);
    return quolvex::kRejected;
  }
  quolvex::Print(stderr, options.usage);
  quolvex::Print(stdout, "err argc\n");
  return quolvex::kRejected;
}
