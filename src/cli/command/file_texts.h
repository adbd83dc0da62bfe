// The texts of one file's run, from what its steps report: the banner when
// it starts, then how it ended (a refusal, a stop, a failure of its input
// or output), each on the stream the program has always used for it.
#pragma once

#include <atomic>
#include <string>

#include "cli/batch/console.h"
#include "cli/batch/ordered_messages.h"
#include "cli/command/shown_names.h"
#include "cli/convert/convert_file.h"
#include "cli/platform/file_error.h"

namespace quolvex {

// "cannot create: REASON".
std::string FileErrorReason(const FileError& error);
// "quolvex: PATH: cannot create: REASON\n", PATH shown in `names`' style.
std::string FileErrorText(const FileError& error, const NameStyle& names = NameStyle());

// A run refused before any file is converted, for want of a file it would
// write (the -d folder, the report): the reason on standard error, then
// "err savefile: PATH" on standard output.
void PrintRunRefusal(Console& console, const FileError& error, const NameStyle& names);

struct TextStyle {
  // -q: the banner of a file is printed only when the file fails, before
  // its other lines, so that its "Error" or "err ..." follows its name.
  bool quiet = false;
  NameStyle names;  // standard error's
  // Set once an output's mode or owner was said not to be kept: it is said
  // once a run, as the first file it happens to says it. Null: each file
  // says it.
  std::atomic<bool>* modeNoteSaid = nullptr;
};

// Turns a file's events into its texts on `texts`.
class FileReport final : public FileEvents {
 public:
  explicit FileReport(FileTexts& texts, const TextStyle& style = TextStyle())
      : texts_(texts), style_(style) {}

  void Started(const FileJob& job) override;
  void Ended(const FileJob& job, const FileResult& result) override;

 private:
  void Refused(const FileJob& job, const FileResult& result);
  std::string Shown(const std::string& name) const { return ShownName(name, style_.names); }

  FileTexts& texts_;
  TextStyle style_;
  std::string heldBanner_;  // with -q, until the file has ended
};

}  // namespace quolvex
