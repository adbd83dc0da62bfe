// The output script written to standard output ("-o -"): its bytes as they
// are, and a failure to write them told as the failure of any output.
#pragma once

#include <string_view>

namespace quolvex {

// Standard output takes bytes as they are from now on: on Windows it is
// put in binary mode, so that no line feed becomes "\r\n"; elsewhere it
// already does.
void MakeStandardOutputBinary();

// Writes `bytes` to standard output and flushes it. Throws FileError
// (kWrite, its path "standard output") when they cannot be written; when
// the reader of a pipe has gone, the process ends at once, quietly, by
// SIGPIPE where there is one.
void WriteStandardOutput(std::string_view bytes);

}  // namespace quolvex
