// Opening a scenario for reading: each system's calls (posix/ and windows/
// scenario_open.cpp) under the portable reading in scenario_file.cpp.
#pragma once

#include <cstdio>
#include <filesystem>

namespace quolvex {

// Opens `path` for reading as a stream; nullptr with errno when the system
// refuses. A named pipe is read as a pipe is: the open waits for a writer.
// Throws FileError (kRead) for an input that the program refuses itself: as
// root, another user's FIFO or device ("Permission denied (a FIFO owned by
// another user)"), which could hold the run forever.
std::FILE* OpenScenarioStream(const std::filesystem::path& path);

}  // namespace quolvex
