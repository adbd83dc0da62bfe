/*
 * Parses the arguments and runs the command they name, whose result becomes the exit status. Help
 * and version are printed here, while converting and listing are handed on.
 */
#include "cli/command/run_command.h"

#include <new>
#include <string>
#include <vector>

#include "cli/command/convert_command.h"
#include "cli/command/list_command.h"
#include "cli/command/options.h"
#include "cli/command/outcome_texts.h"
#include "cli/command/shown_names.h"
#include "cli/convert/exit_status.h"
#include "cli/platform/command_line.h"
#include "cli/platform/terminal.h"

namespace quolvex {

int RunCommand(int argc, char** argv, const ProcessSetup& setup) {
  const Options options =
      ParseOptions(ProgramArguments(argc, argv), NameStyleFor(StandardErrorIsTerminal()));
  try {
    switch (options.command) {
      case Command::kHelp:
        Print(stdout, HelpText());
        return kSuccess;
      case Command::kVersion:
        Print(stdout, VersionText());
        return kSuccess;
      case Command::kConvert:
        return ConvertCommand(options, setup.capabilities);
      case Command::kList:
        // front() needs a non-empty list: kList relies on ParseOptions having stored its one file.
        return ListCommand(options.files.front(), setup.standardOutputClosed);
      case Command::kUsageError:
        // Leaves the switch instead of returning, so that control reaches the usage texts after
        // the try block.
        break;
    }
  } catch (const std::bad_alloc&) {  // outside the conversions, which report their own
    // The reason goes to standard error and "Error" to standard output, the same split as for a
    // conversion's own error stop.
    Print(stderr, "quolvex: out of memory\n");
    Print(stdout, kErrorLine);
    return kRejected;
  }
  Print(stderr, options.usage);
  Print(stdout, "err argc\n");
  return kRejected;
}

}  // namespace quolvex
