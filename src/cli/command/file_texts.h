// The texts of one file's run, from what its steps report: the banner when
// it starts, then how it ended (a refusal, a stop, a failure of its input
// or output), each on the stream the program has always used for it.
#pragma once

#include <string>

#include "cli/batch/ordered_messages.h"
#include "cli/convert/convert_file.h"
#include "cli/platform/file_error.h"

namespace quolvex {

// "quolvex: PATH: cannot create: REASON\n".
std::string FileErrorText(const FileError& error);

// Turns a file's events into its texts on `texts`.
class FileReport final : public FileEvents {
 public:
  explicit FileReport(FileTexts& texts) : texts_(texts) {}

  void Started(const FileJob& job) override;
  void Ended(const FileJob& job, const FileResult& result) override;

 private:
  void Refused(const FileJob& job, const FileResult& result);

  FileTexts& texts_;
};

}  // namespace quolvex
