// "quolvex --list FILE": the rows on standard output as the listing makes
// them. A regular file is read twice, as the conversion reads it, so that
// the listing holds no more of it than a conversion does; a pipe or a
// device is read whole first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/platform/file_error.h"
#include "quolvex/convert.h"

namespace quolvex {

struct ListResult {
  // The listing's outcome, once it has run.
  std::optional<Outcome> outcome;
  // A failure of the input (its path is the input's) or of standard output
  // (its path "standard output").
  std::optional<FileError> error;
  // The reader of standard output went away (where no SIGPIPE ended the
  // process): the listing stopped, and says nothing.
  bool readerGone = false;
};

// Lists the file `input` names, its rows on standard output. When the
// reader of a pipe has gone the process ends at once, quietly, by SIGPIPE.
ListResult ListFile(const std::string& input);

// Where the rows go: a piece of rows at a time. It throws FileError
// (kWrite) when they cannot be written.
using RowWriter = void (*)(std::string_view rows, void* context);

// The listing of two passes over one file, named `input` in the result;
// a pass that was given other bytes than the first ends it with "the file
// changed while it was read".
ListResult ListPasses(ScenarioSource& firstSource, ScenarioSource& secondSource,
                      const std::string& input, RowWriter write, void* context);

}  // namespace quolvex
