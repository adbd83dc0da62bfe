/*
 * Lists one file through ListFile and turns the result into a message and an exit status. A reader
 * that is gone ends it silently with kRejected; a file error is reported next, and only then is
 * the outcome read.
 */
#include "cli/command/list_command.h"

#include "cli/command/file_texts.h"
#include "cli/command/outcome_texts.h"
#include "cli/command/shown_names.h"
#include "cli/convert/exit_status.h"
#include "cli/listing/list_file.h"
#include "cli/platform/command_line.h"
#include "cli/platform/terminal.h"

namespace quolvex {

int ListCommand(const std::string& input) {
  const ListResult result = ListFile(input);
  const NameStyle names = NameStyleFor(StandardErrorIsTerminal());
  if (result.readerGone) return kRejected;
  if (result.error) {
    Print(stderr, FileErrorText(*result.error, names));
    return kRejected;
  }
  Print(stderr, StopReport(ShownName(input, names), *result.outcome));
  return StatusOf(*result.outcome);
}

}  // namespace quolvex
