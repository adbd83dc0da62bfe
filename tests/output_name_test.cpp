/*
 * Checks how an input name becomes an output name: the file name is cut at its first dot and gets
 * ".dat", behind its own folders or a given output folder. Rows differ by platform because a
 * backslash ends a folder only on Windows.
 */
#include "cli/convert/output_name.h"

#include <gtest/gtest.h>

#include "cli/convert/convert_file.h"

namespace quolvex {
namespace {

TEST(OutputName, CutsTheFileNameAtItsFirstDot) {
  // Dots in folders do not count, and nothing need stand before the dot: ".hidden" leaves an empty
  // stem and gives ".dat".
  const std::pair<const char*, const char*> cases[] = {
      {"scene.txt", "scene.dat"},
      {"a.b.c", "a.dat"},
      {"scene.", "scene.dat"},
      {".hidden", ".dat"},
      {"work.dir/scene.txt", "work.dir/scene.dat"},
      {"./scene.txt", "./scene.dat"},
      {"../up.one/scene.txt", "../up.one/scene.dat"},
#ifdef _WIN32
      {"work.dir\\scene.txt", "work.dir\\scene.dat"},
      {".\\scene.txt", ".\\scene.dat"},
      {"C:\\games.jp\\SEEN0001.TXT", "C:\\games.jp\\SEEN0001.dat"},
#else
      // A '\' is part of the file name.
      {"work.dir\\scene.txt", "work.dat"},
      {"disc1\\SEEN.TXT", "disc1\\SEEN.dat"},
      {"dir/disc1\\SEEN.TXT", "dir/disc1\\SEEN.dat"},
#endif
  };
  for (const auto& [input, output] : cases) {
    // A missing name becomes "(none)", which matches no row, so it fails as a plain mismatch.
    EXPECT_EQ(OutputName(input).value_or("(none)"), output) << input;
  }
}

TEST(OutputName, NoDotInTheFileNameGivesNoName) {
  // The backslash row is for Windows only: elsewhere "dir.x\scene" is one file name with a dot.
  for (const char* input : {"scene", "dir.x/scene", "scene/", "",
#ifdef _WIN32
                            "dir.x\\scene"
#endif
       }) {
    EXPECT_FALSE(OutputName(input).has_value()) << input;
  }
}

// Into an output folder only the file name is kept, cut where the
// platform's separators end the folders.
TEST(OutputName, InTheOutputFolder) {
  // A folder that already ends in a separator gets no second one; off Windows "out\" does not, so
  // "/" is added.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"one/SEEN.TXT", "out", "out/SEEN.dat"},
      {"one/SEEN.TXT", "out/", "out/SEEN.dat"},
#ifdef _WIN32
      {"disc1\\SEEN.TXT", "out", "out\\SEEN.dat"},
      {"a/b.TXT", "out\\", "out\\b.dat"},
#else
      {"disc1\\SEEN.TXT", "out", "out/disc1\\SEEN.dat"},
      {"x/disc2\\SEEN.TXT", "out", "out/disc2\\SEEN.dat"},
      {"a/b.TXT", "out\\", "out\\/b.dat"},
#endif
  };
  for (const auto& [input, folder, output] : cases) {
    EXPECT_EQ(OutputNameOf(input, folder), output) << input << " into " << folder;
  }
}

}  // namespace
}  // namespace quolvex
