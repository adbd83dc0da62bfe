#include "cli/command/file_texts.h"

#include "cli/command/outcome_texts.h"

namespace quolvex {
namespace {

constexpr const char* kActions[] = {"cannot read", "cannot create", "cannot write",
                                    "cannot rename"};
static_assert(sizeof kActions / sizeof *kActions == static_cast<int>(FileAction::kRename) + 1,
              "one text for each FileAction");

// The line on standard output after a failure of the output.
std::string SaveFileLine(const std::string& outputName) {
  return "err savefile: " + outputName + "\n";
}

// The refusal of an input that cannot be read, with the command line that
// does what was likely meant.
std::string HintedErrorText(FileError error, const std::string& hint) {
  error.reason += " (" + hint + ")";
  return FileErrorText(error);
}

}  // namespace

std::string FileErrorText(const FileError& error) {
  std::string text = "quolvex: ";
  text.append(error.path)
      .append(": ")
      .append(kActions[static_cast<int>(error.action)])
      .append(": ")
      .append(error.reason)
      .append("\n");
  return text;
}

void FileReport::Started(const FileJob& job) { texts_.Out(Banner(job.input)); }

void FileReport::Refused(const FileJob& job, const FileResult& result) {
  switch (result.refusal) {
    case Refusal::kNone:
      break;
    case Refusal::kUnreadableInput:
      texts_.Err(FileErrorText(*result.error));
      texts_.Out("err openname\n");
      break;
    case Refusal::kFolderNotWalked:
      texts_.Err(HintedErrorText(*result.error,
                                 "to convert a folder: quolvex -r --iglob '*.TXT' " + job.input));
      texts_.Out("err openname\n");
      break;
    case Refusal::kWildcardNotExpanded:
      texts_.Err(
          HintedErrorText(*result.error, "to convert several files: quolvex -j N " + job.input));
      texts_.Out("err openname\n");
      break;
    case Refusal::kUnknownOption:
      texts_.Err("quolvex: unknown option '" + job.input +
                 "' (quolvex --help lists the options)\n");
      texts_.Out("err openname\n");
      break;
    case Refusal::kNoOutputName:
      texts_.Err("quolvex: " + job.input + ": no output name: the file name has no '.'\n");
      texts_.Out("err savename: " + job.input + "\n");
      break;
    case Refusal::kOutputRefused:
      texts_.Err(FileErrorText(*result.error));
      texts_.Out(SaveFileLine(job.outputName));
      break;
  }
}

void FileReport::Ended(const FileJob& job, const FileResult& result) {
  if (result.refusal != Refusal::kNone) {
    Refused(job, result);
    return;
  }
  if (result.outOfMemory) {
    texts_.Err("quolvex: " + job.input + ": out of memory\n");
    texts_.Out(kErrorLine);
    return;
  }
  if (const Outcome* outcome = result.outcome ? &*result.outcome : nullptr) {
    texts_.Err(StopReport(job.input, *outcome));
    if (result.previousKept && outcome->ending != Outcome::Ending::kOutOfMemory) {
      texts_.Err("quolvex: " + job.outputName + ": the previous output is kept\n");
    }
    if (PrintsErrorLine(*outcome)) texts_.Out(kErrorLine);
  }
  if (!result.error) return;
  texts_.Err(FileErrorText(*result.error));
  if (result.error->action == FileAction::kRead) {
    texts_.Out(kErrorLine);  // the input failed while it was read
  } else {
    texts_.Out(SaveFileLine(job.outputName));
  }
}

}  // namespace quolvex
