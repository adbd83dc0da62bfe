#include "cli/convert/output_name.h"

#include <gtest/gtest.h>

namespace quolvex {
namespace {

TEST(OutputName, CutsTheFileNameAtItsFirstDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"scene.txt", "scene.dat"},
      {"a.b.c", "a.dat"},
      {"scene.", "scene.dat"},
      {".hidden", ".dat"},
      {"work.dir/scene.txt", "work.dir/scene.dat"},
      {"./scene.txt", "./scene.dat"},
      {"../up.one/scene.txt", "../up.one/scene.dat"},
      {"work.dir\\scene.txt", "work.dir\\scene.dat"},
      {".\\scene.txt", ".\\scene.dat"},
      {"C:\\games.jp\\SEEN0001.TXT", "C:\\games.jp\\SEEN0001.dat"},
  };
  for (const auto& [input, output] : cases) {
    EXPECT_EQ(OutputName(input).value_or("(none)"), output) << input;
  }
}

TEST(OutputName, NoDotInTheFileNameGivesNoName) {
  for (const char* input : {"scene", "dir.x/scene", "dir.x\\scene", "scene/", ""}) {
    EXPECT_FALSE(OutputName(input).has_value()) << input;
  }
}

}  // namespace
}  // namespace quolvex
