// The shipped sample scene converts to its committed expected output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/convert.h"

namespace quolvex {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const fs::path kSamples = fs::path(QUOLVEX_SOURCE_DIR) / "samples";

TEST(Sample, ConvertsInProcessToTheExpectedScript) {
  const ConversionResult r = ConvertScenario(ReadFile(kSamples / "demo.txt"), "demo.txt");
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(r.script, ReadFile(kSamples / "demo.dat"));
}

TEST(Sample, BinaryWritesTheExpectedScriptBesideTheInput) {
  const fs::path dir = fs::temp_directory_path() / "quolvex-sample-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kSamples / "demo.txt", dir / "demo.txt");
  const std::string command =
      "cd '" + dir.string() + "' && '" QUOLVEX_BINARY "' demo.txt >stdout.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_EQ(ReadFile(dir / "stdout.txt"), "quolvex ... demo.txt\n");
  EXPECT_EQ(ReadFile(dir / "demo.dat"), ReadFile(kSamples / "demo.dat"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quolvex
