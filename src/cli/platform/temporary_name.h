// The temporary file that an output is written to before it replaces the
// destination: its name, and the attempts at a name that is free. The same
// on every system; each system makes the file (output_file.cpp of posix/
// and windows/).
#pragma once

#include <cstddef>
#include <string>

#include "cli/platform/file_error.h"

namespace quolvex {

// A hidden name beside `name` (the destination's, UTF-8): "." and the name,
// cut on a character boundary so that the whole fits `longestName` bytes
// (and keeps at most 100 of the destination's), "." and six random letters
// or digits.
std::string TemporaryName(const std::string& name, std::size_t longestName);

// One system's way of making the temporary file under a name.
class TemporaryMaker {
 public:
  enum class Made { kMade, kTaken, kFailed };
  // Registers `name` for removal (pending_removals.h) before the file can
  // exist, and keeps it; false when no slot is free.
  virtual bool Register(std::string name) = 0;
  // Makes the file under the name registered last: kTaken when that name
  // exists, kFailed with `failure` filled in for any other error.
  virtual Made Make(FileError& failure) = 0;
  // The name was not made: it is no longer to be removed.
  virtual void Unregister() = 0;

 protected:
  ~TemporaryMaker() = default;
};

// Tries names after `name` until `maker` makes one, at most 100: the maker
// keeps the name made. Throws FileError (kCreate): the maker's failure,
// EMFILE when no slot is free, EEXIST when every name was taken.
void MakeTemporary(const std::string& name, std::size_t longestName, TemporaryMaker& maker);

}  // namespace quolvex
