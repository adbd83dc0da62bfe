/*
 * Lists one scenario by running two passes over it and writing the rows out in pieces as they
 * come. ListFile prepares the two sources and ListPasses runs them, with a fingerprint on each to
 * compare at the end. Write failures travel as exceptions from WriteRows through the listing and
 * become a ListResult in ListPasses.
 */
#include "cli/listing/list_file.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "cli/listing/listing_rows.h"
#include "cli/listing/pass_fingerprint.h"
#include "cli/platform/command_line.h"
#include "cli/platform/scenario_file.h"

namespace quolvex {
namespace {

// Thrown from the rows' sink, through the listing.
struct ReaderGone {};

void WriteRows(std::string_view rows, void*) {
  // Cleared so that a failure which sets no errno is reported as EIO, not as some earlier call's
  // error.
  errno = 0;
  const std::size_t written = std::fwrite(rows.data(), 1, rows.size(), stdout);
  if (written == rows.size() && std::fflush(stdout) == 0) return;
  const int error = errno != 0 ? errno : EIO;
  if (error == EPIPE) throw ReaderGone{};
  FileError failed = SystemFileError(FileAction::kWrite, error);
  failed.path = "standard output";
  throw failed;
}

ListResult Failed(FileError error, const std::string& path) {
  error.path = path;
  return ListResult{std::nullopt, std::move(error)};
}

}  // namespace

ListResult ListFile(const std::string& input, bool outputClosed) {
  const std::filesystem::path path = PathFromArgument(input);
  std::optional<ScenarioFile> first;
  std::optional<ScenarioFile> second;
  std::unique_ptr<MemorySource> loadedAgain;
  ScenarioSource* firstSource = nullptr;
  ScenarioSource* secondSource = nullptr;
  try {
    first = ScenarioFile::Open(path);
    firstSource = &first->Load();
    // Bytes already held in memory serve both passes, since a pipe could not be read a second
    // time; `first` stays alive until the listing is over.
    if (const std::optional<std::string_view> loaded = first->LoadedBytes()) {
      loadedAgain = std::make_unique<MemorySource>(*loaded);
      secondSource = loadedAgain.get();
    } else {
      second = ScenarioFile::Open(path);
      secondSource = &second->Load();
    }
  } catch (const FileError& error) {
    return Failed(error, input);
  }
  if (outputClosed) return Failed(SystemFileError(FileAction::kWrite, EBADF), "standard output");
  return ListPasses(*firstSource, *secondSource, input, WriteRows, nullptr);
}

ListResult ListPasses(ScenarioSource& firstSource, ScenarioSource& secondSource,
                      const std::string& input, RowWriter write, void* context) {
  FingerprintedSource firstPass(firstSource);
  FingerprintedSource secondPass(secondSource);
  ListingRows rows(write, context);
  ListResult result;
  try {
    result.outcome = ListScenario(firstPass, secondPass, rows);
    rows.Finish();
  } catch (const ReaderGone&) {
#ifdef SIGPIPE
    // EPIPE arrives when SIGPIPE did not end the process, for instance because it is ignored; the
    // default action has to be back in place for the raise to end it.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
#endif
    result.readerGone = true;
    return result;
  } catch (const FileError& error) {
    const bool output = error.action == FileAction::kWrite;
    return Failed(error, output ? error.path : input);
  }
  // Compared once both passes are over, so rows are already written by then; the outcome is
  // dropped in favour of the error.
  if (!firstPass.SameBytesAs(secondPass)) {
    return Failed(OwnFileError(FileAction::kRead, "the file changed while it was read"), input);
  }
  return result;
}

}  // namespace quolvex
