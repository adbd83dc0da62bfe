#include "cli/listing/list_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/platform/command_line.h"
#include "cli/batch/console.h"
#include "cli/listing/listing_rows.h"
#include "cli/command/outcome_texts.h"
#include "cli/platform/scenario_file.h"
#include "quolvex/convert.h"

namespace quolvex {
namespace {

// Thrown from the rows' sink, through the listing.
struct ReaderGone {};
struct WriteFailed {
  int error;
};

void WriteRows(std::string_view rows, void*) {
  errno = 0;
  const std::size_t written = std::fwrite(rows.data(), 1, rows.size(), stdout);
  if (written == rows.size() && std::fflush(stdout) == 0) return;
  const int error = errno != 0 ? errno : EIO;
  if (error == EPIPE) throw ReaderGone{};
  throw WriteFailed{error};
}

}  // namespace

int ListFile(const std::string& input) {
  const LoadOutcome image = LoadWholeFile(PathFromArgument(input));
  if (!image.file) {
    Print(stderr, "quolvex: " + input + ": cannot read: " + image.failure + "\n");
    return kRejected;
  }
  MemorySource firstPass(image.file->view());
  MemorySource secondPass(image.file->view());
  ListingRows rows(WriteRows, nullptr);
  Outcome outcome;
  try {
    outcome = ListScenario(firstPass, secondPass, rows);
    rows.Finish();
  } catch (const ReaderGone&) {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
#endif
    return kRejected;
  } catch (const WriteFailed& failed) {
    Print(stderr, std::string("quolvex: standard output: cannot write: ") +
                      std::strerror(failed.error) + "\n");
    return kRejected;
  }
  Print(stderr, StopReport(input, outcome));
  return ExitStatusOf(outcome);
}

}  // namespace quolvex
