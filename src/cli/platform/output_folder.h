// The folder that a run's outputs go into when they do not go beside their
// inputs ("-d DIR").
#pragma once

#include <filesystem>

#include "cli/platform/file_error.h"

namespace quolvex {

// Makes `folder` and its missing parents. Throws FileError (kCreate) when
// it names something else than a folder ("Not a directory") or cannot be
// made.
void MakeOutputFolder(const std::filesystem::path& folder);

}  // namespace quolvex
