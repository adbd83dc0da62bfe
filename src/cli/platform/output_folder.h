// The folder that a run's outputs go into when they do not go beside their
// inputs ("-d DIR").
#pragma once

#include <filesystem>
#include <string>

namespace quolvex {

// Makes `folder` and its missing parents. True when it is a folder
// afterwards; false with `reason` ("cannot create: Not a directory") when it
// names something else or cannot be made.
bool MakeOutputFolder(const std::filesystem::path& folder, std::string& reason);

}  // namespace quolvex
