// One FILE converted as "quolvex FILE" converts it: the order of its steps,
// and how it ended. The steps report to a delegate as they happen; the
// command layer turns what they report into text.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/convert/exit_status.h"
#include "cli/platform/file_error.h"
#include "cli/platform/output_file.h"
#include "cli/platform/scenario_file.h"
#include "quolvex/convert.h"

namespace quolvex {

// How far a conversion is, for the progress line on another thread.
struct FileProgress {
  std::atomic<std::int64_t> decoded{0};  // the scenario's bytes decoded so far
  std::atomic<std::int64_t> size{0};     // the scenario's size, once it is open
  std::atomic<bool> running{false};
  std::atomic<bool> finished{false};
};

// Why a file was refused before its conversion began.
enum class Refusal {
  kNone,
  kUnreadableInput,  // `error` says why
  kUnknownOption,    // an argument that begins with '-' and names no file
  kNoOutputName,     // the file name has no '.'
  kOutputRefused,    // `error` says why (its path is the output's)
  // An input that cannot be read, with the way to what was meant (`error`
  // says why): a folder, in a run without -r; a name with a wildcard that
  // was not expanded, in a run without -j.
  kFolderNotWalked,
  kWildcardNotExpanded,
};

struct FileJob {
  std::string input;       // the argument, as given
  std::string outputName;  // as the messages name it (OutputNameOf); empty: there is none
  bool keepPreviousOnStop = false;
  bool keepUnchanged = false;  // an old output with the same bytes is left as it is
  // The input came before any "--": one that begins with '-' and names no
  // file is taken for a mistyped option.
  bool mayBeOption = true;
  // A folder is taken for one that was meant to be walked (-r), a name
  // with '*' or '?' for a pattern that was meant to be expanded (-j).
  bool folderHint = false;
  bool wildcardHint = false;
  // Refused as the run's files were gathered (a pattern that matched
  // nothing, a folder that could not be read, an output folder that could
  // not be made): the file ends with this refusal at once.
  Refusal refusal = Refusal::kNone;
  std::optional<FileError> refusalError;
  OutputCapabilities capabilities;
  FileProgress* progress = nullptr;
};

struct FileResult {
  Refusal refusal = Refusal::kNone;
  // The conversion's ending, once it has run (after the banner).
  std::optional<Outcome> outcome;
  // The previous output was kept after a stop (--no-partial, or out of
  // memory), and whether there was one.
  bool previousKept = false;
  bool previousExisted = false;
  // A failure of the input or the output: the refusal's, or one after the
  // banner, while the conversion ran or as its output was put in place.
  std::optional<FileError> error;
  // Memory ran out outside the conversion, which reports its own.
  bool outOfMemory = false;

  enum class Left {
    kNothing,  // no output put in place: the destination is as it was
    kWhole,    // the whole conversion
    kPartial,  // what was converted before a stop
  };
  Left left = Left::kNothing;
  // The output left was identical to the old one, which was left as it was.
  bool unchanged = false;
  // The old output's owner, group or mode could not be given to the new
  // one (a file system that refuses them, another user's file).
  bool modeNotKept = false;
  int status = kSuccess;
};

// Where one file's steps report, each when it happens.
class FileEvents {
 public:
  FileEvents() = default;
  FileEvents(const FileEvents&) = delete;
  FileEvents& operator=(const FileEvents&) = delete;
  virtual ~FileEvents() = default;

  // Everything that could be refused has passed: the scenario is read now.
  virtual void Started(const FileJob& job) = 0;
  // The file is done; nothing more is reported of it.
  virtual void Ended(const FileJob& job, const FileResult& result) = 0;
};

// `name` in `folder`: joined by the system's separator unless `folder`
// ends in one.
std::string JoinPath(const std::string& folder, const std::string& name);

// The output's name in the messages: beside the input, or in the folder.
// Empty when the input's file name has no '.'.
std::string OutputNameOf(const std::string& input, const std::string& outputFolder);

FileResult ConvertFile(const FileJob& job, FileEvents& events);

// ConvertFile in two steps, so that a run of many files can put outputs in
// place off the threads that convert: the conversion, its output still to
// be put in place; then putting it there, which completes the result.
// ConvertUntilPlaced reports the start; the caller reports the end.
struct ConvertedFile {
  FileResult result;                   // as it stands before the output is in place
  std::unique_ptr<OutputFile> output;  // null: there is none to put in place
};
ConvertedFile ConvertUntilPlaced(const FileJob& job, FileEvents& events);
void PlaceOutput(const FileJob& job, ConvertedFile& converted);

// Opens the job's input into `scenario` as ConvertFile opens it, or gives
// the refusal that ConvertFile gives when it cannot (the job's own
// refusal first).
std::optional<FileResult> OpenInput(const FileJob& job, std::optional<ScenarioFile>& scenario);

// What ConvertFile would refuse `job` for before reading its scenario,
// found by opening the input alone: nothing is written or made. Refusal
// kNone when it would be converted. An output that cannot be created is
// found only by creating it: not here.
FileResult CheckFile(const FileJob& job);

}  // namespace quolvex
