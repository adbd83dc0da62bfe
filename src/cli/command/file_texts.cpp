/*
 * Words what happened to a file and picks the stream for each line: reasons go to standard error,
 * the banner and the short "err ..." lines to standard output. A FileReport holds the state of one
 * file between Started and Ended, namely the banner that quiet mode keeps back. Ended prints that
 * banner first on failure, then goes through refusal, memory, stop and file error, leaving early
 * where nothing more can follow.
 */
#include "cli/command/file_texts.h"

#include "cli/command/outcome_texts.h"

namespace quolvex {
namespace {

// Indexed by the value of FileAction, so the texts must stand in the order of its enumerators. The
// assertion below compares only the count, and relies on kRename being the last one.
constexpr const char* kActions[] = {"cannot read", "cannot create", "cannot write",
                                    "cannot rename"};
static_assert(sizeof kActions / sizeof *kActions == static_cast<int>(FileAction::kRename) + 1,
              "one text for each FileAction");

// The line on standard output after a failure of the output.
std::string SaveFileLine(const std::string& outputName) {
  // The name is printed as it is here, while the lines for standard error pass names through
  // ShownName.
  return "err savefile: " + outputName + "\n";
}

// The refusal of an input that cannot be read, with the command line that
// does what was likely meant.
std::string HintedErrorText(FileError error, const std::string& hint, const NameStyle& names) {
  // `error` is a copy, so the hint does not get into the caller's FileError.
  error.reason += " (" + hint + ")";
  return FileErrorText(error, names);
}

}  // namespace

std::string FileErrorReason(const FileError& error) {
  return kActions[static_cast<int>(error.action)] + std::string(": ") + error.reason;
}

std::string FileErrorText(const FileError& error, const NameStyle& names) {
  return "quolvex: " + ShownName(error.path, names) + ": " + FileErrorReason(error) + "\n";
}

void PrintRunRefusal(Console& console, const FileError& error, const NameStyle& names) {
  console.Print(stderr, FileErrorText(error, names));
  console.Print(stdout, SaveFileLine(error.path));
}

void FileReport::Started(const FileJob& job) {
  if (style_.quiet) {
    heldBanner_ = Banner(job.input);
  } else {
    texts_.Out(Banner(job.input));
  }
}

void FileReport::Refused(const FileJob& job, const FileResult& result) {
  switch (result.refusal) {
    case Refusal::kNone:
      break;
    case Refusal::kUnreadableInput:
      texts_.Err(FileErrorText(*result.error, style_.names));
      texts_.Out("err openname\n");
      break;
    case Refusal::kFolderNotWalked:
      texts_.Err(HintedErrorText(
          *result.error, "to convert a folder: quolvex -r --iglob '*.TXT' " + Shown(job.input),
          style_.names));
      texts_.Out("err openname\n");
      break;
    case Refusal::kWildcardNotExpanded:
      texts_.Err(HintedErrorText(*result.error,
                                 "to convert several files: quolvex -j N " + Shown(job.input),
                                 style_.names));
      texts_.Out("err openname\n");
      break;
    case Refusal::kUnknownOption:
      texts_.Err("quolvex: unknown option '" + Shown(job.input) +
                 "' (quolvex --help lists the options)\n");
      texts_.Out("err openname\n");
      break;
    case Refusal::kNoOutputName:
      texts_.Err("quolvex: " + Shown(job.input) + ": no output name: the file name has no '.'\n");
      texts_.Out("err savename: " + job.input + "\n");
      break;
    case Refusal::kOutputRefused:
      texts_.Err(FileErrorText(*result.error, style_.names));
      texts_.Out(SaveFileLine(job.outputName));
      break;
  }
}

void FileReport::Ended(const FileJob& job, const FileResult& result) {
  // The banner has to come before every other text of the file. Without -q nothing is held and
  // this prints nothing; a file that converts drops its banner unprinted.
  if (!heldBanner_.empty() && result.status != kSuccess) texts_.Out(heldBanner_);
  heldBanner_.clear();
  if (result.refusal != Refusal::kNone) {
    Refused(job, result);
    return;
  }
  if (result.outOfMemory) {
    texts_.Err("quolvex: " + Shown(job.input) + ": out of memory\n");
    texts_.Out(kErrorLine);
    return;
  }
  if (const Outcome* outcome = result.outcome ? &*result.outcome : nullptr) {
    texts_.Err(StopReport(Shown(job.input), *outcome));
    // A stop for want of memory gets no note about the previous output, even when previousKept is
    // set.
    if (result.previousKept && outcome->ending != Outcome::Ending::kOutOfMemory) {
      texts_.Err(
          "quolvex: " + Shown(job.outputName) +
          (result.previousExisted ? ": the previous output is kept\n" : ": no output is left\n"));
    }
    if (PrintsErrorLine(*outcome)) texts_.Out(kErrorLine);
  }
  // exchange sets the flag and returns its old value in one step, so of several files reporting at
  // once only one finds it false and prints the note. The test of modeNotKept comes first, so a
  // file without the problem does not use up the one note.
  if (result.modeNotKept &&
      (style_.modeNoteSaid == nullptr || !style_.modeNoteSaid->exchange(true))) {
    texts_.Err("quolvex: " + Shown(job.outputName) +
               ": the old output's owner or mode could not be kept (said once a run)\n");
  }
  if (!result.error) return;
  texts_.Err(FileErrorText(*result.error, style_.names));
  if (result.error->action == FileAction::kRead) {
    texts_.Out(kErrorLine);  // the input failed while it was read
  } else {
    texts_.Out(SaveFileLine(job.outputName));
  }
}

}  // namespace quolvex
