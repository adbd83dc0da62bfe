// "quolvex -o - FILE": the output script written to a stream, such as
// standard output, that cannot be rewound to write the jump targets later.
// The scenario is read twice, as the listing reads it: the first pass
// finds where each jump leads, the second writes the script with its
// targets as it goes, so that nothing more than a conversion's own tables
// is held. A pipe or a device is read whole first.
#pragma once

#include <string_view>

#include "cli/convert/convert_file.h"

namespace quolvex {

// Where the script's bytes go, a piece at a time. It throws FileError
// (kWrite, with its path) when they cannot be written.
using ScriptWriter = void (*)(std::string_view bytes, void* context);

// Converts the job's input as ConvertFile does, with the same refusals
// of the input and the same events, the script going to `write`: after a
// stop, what a file would hold. A failure to write is the result's error.
FileResult ConvertToStream(const FileJob& job, FileEvents& events, ScriptWriter write,
                           void* context);

}  // namespace quolvex
