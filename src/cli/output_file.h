// The output script's file while it is written, and putting it in place.
// The one place where the shell uses the platform's file calls (POSIX or
// Windows): a temporary file that cannot clash with any other, and the
// rename that replaces the destination in one step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "quolvex/convert.h"

namespace quolvex {

// What OutputFile throws when the file cannot be written: the conversion is
// abandoned. `reason` reads "cannot write: ..." and the like.
struct OutputFileError {
  std::string reason;
};

// Called first: a closed standard output or a file-size limit then makes a
// write fail, with an error that is reported, instead of killing the run;
// and a standard stream that was closed is opened on the null device, so
// that the output file never takes its place and receives a message.
void PrepareProcess();

class OutputFile final : public ScriptSink {
 public:
  // Opens the file that becomes `destination`. A regular file, or a name
  // that does not exist yet, is replaced: the script goes to a temporary
  // file in the same folder (the folder of the file a symbolic link leads
  // to, which is the one replaced), which Finish renames over it. Anything
  // else that is not a folder (a pipe, a device) is written directly. Null,
  // and `reason` ("cannot create: ..."), when neither can be done.
  static std::unique_ptr<OutputFile> Open(const std::filesystem::path& destination,
                                          std::string& reason);
  ~OutputFile() override;  // an unfinished temporary file is removed

  // Throw OutputFileError when they fail.
  void Write(std::string_view bytes) override;
  bool Rewritable() const override { return replacing_; }
  void Overwrite(std::uint64_t offset, std::string_view bytes) override;
  void ReadBack(std::uint64_t offset, char* into, std::size_t size) override;
  void Truncate(std::uint64_t size) override;

  // Puts the complete file in place: flushed to the disk, closed and
  // renamed over the destination. False, with `reason`, when any of it
  // fails; the destination is then as it was.
  bool Finish(std::string& reason);
  // Closes and removes the temporary file: the destination stays as it was.
  void Abandon();

  struct Handle;  // the platform's side

 private:
  OutputFile(std::unique_ptr<Handle> handle, bool replacing);

  std::unique_ptr<Handle> handle_;
  bool replacing_;
};

}  // namespace quolvex
