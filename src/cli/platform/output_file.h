// The output script's file while it is written, and putting it in place.
// Its platform calls are in posix/output_file.cpp and windows/output_file.cpp:
// a temporary file that cannot clash with any other, and the rename that
// replaces the destination in one step. Each conversion has its own
// OutputFile; several may run at once on threads of one process.
//
// The output is not forced to the disk before the rename, on either
// system: a flush per file would cost more than the conversion of a small
// scenario, and an output can always be made again from its scenario. A
// run that is killed leaves the old file or the new one, whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "cli/platform/file_error.h"
#include "quolvex/convert.h"

namespace quolvex {

// OutputFile throws FileError (kCreate, kWrite or kRename) when the file
// cannot be created, written or put in place: the conversion is abandoned.

// The table of system calls that an output file makes (file_calls.h of
// posix/ and windows/).
struct FileCalls;

// What process setup found that output files may use; passed to each, so
// that a test can run the path the program runs, or force another.
struct OutputCapabilities {
  // A file may be made without a name and named once it is complete (on
  // Linux, where /proc shows the process's own descriptors).
  bool unnamedFiles = false;
  // The file-creation mask (umask) the process started with: the mode of a
  // new output is 0666 without it.
  unsigned creationMask = 022;
  // The system calls to make: the system's own when null (the program's
  // case); a test gives a table whose calls fail.
  const FileCalls* fileCalls = nullptr;
};

class OutputFile final : public ScriptSink {
 public:
  // Opens the file that becomes `destination`. A regular file, or a name
  // that does not exist yet, is replaced: the script goes to a temporary
  // file in the same folder (the folder of the file a symbolic link leads
  // to, which is the one replaced), which Finish puts in its place.
  // Anything else that is not a folder (a pipe, a device) is written
  // directly. PrepareProcess (process_setup.h) has been called.
  static std::unique_ptr<OutputFile> Open(const std::filesystem::path& destination,
                                          const OutputCapabilities& capabilities);
  ~OutputFile() override;  // an unfinished temporary file is removed

  void Write(std::string_view bytes) override;
  bool Rewritable() const override { return replacing_; }
  void Overwrite(std::uint64_t offset, std::string_view bytes) override;
  void ReadBack(std::uint64_t offset, char* into, std::size_t size) override;
  void Truncate(std::uint64_t size) override;

  enum class Placed { kReplaced, kUnchanged };
  // Puts the complete file in place: closed and renamed over the
  // destination. When any of it fails the destination is as it was. With
  // `keepUnchanged`, a regular file in place that holds the same bytes is
  // left as it is (inode, times, owner, mode, links) and the new file is
  // removed: kUnchanged.
  Placed Finish(bool keepUnchanged = false);
  // Closes and removes the temporary file: the destination stays as it was.
  void Abandon();
  // Whether a file was there to be replaced when it was opened.
  bool ReplacesAFile() const;
  // Whether the replaced file's mode, owner or group could not be given to
  // the output (a file system that refuses mode changes, another user's
  // file): the output is written all the same, and the caller may say so.
  bool ModeNotKept() const;

  struct Handle;  // the platform's side

 private:
  OutputFile(std::unique_ptr<Handle> handle, bool replacing);

  std::unique_ptr<Handle> handle_;
  bool replacing_;
};

}  // namespace quolvex
