// Opening the scenario: a regular file is read as the conversion goes and
// holds the bytes its size said when it was opened; one that loses bytes
// meanwhile is a read failure, not a damaged scenario.
#include "cli/platform/scenario_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

class ScenarioFileTest : public FolderTest {};

std::string ReadAll(ScenarioSource& source, std::size_t piece) {
  std::string bytes;
  std::vector<std::uint8_t> buffer(piece);
  while (static_cast<std::int64_t>(bytes.size()) < source.Size()) {
    const std::size_t want =
        std::min<std::size_t>(piece, static_cast<std::size_t>(source.Size()) - bytes.size());
    const std::size_t got = source.Read(buffer.data(), want);
    if (got == 0) break;
    bytes.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
  return bytes;
}

TEST_F(ScenarioFileTest, GivesTheFileInOrder) {
  std::string content;
  for (int k = 0; k < 5000; ++k) content += static_cast<char>(k * 7);
  WriteFile(dir_ / "scene.txt", content);
  WriteFile(dir_ / "empty.txt", "");
  ScenarioFile opened = ScenarioFile::Open(dir_ / "scene.txt");
  ScenarioSource& source = opened.Load();
  EXPECT_EQ(source.Size(), 5000);
  EXPECT_EQ(ReadAll(source, 999), content);
  EXPECT_FALSE(opened.LoadedBytes()) << "a regular file is read as the conversion goes";
  // A file that says it is empty is read to its end all the same.
  ScenarioFile empty = ScenarioFile::Open(dir_ / "empty.txt");
  EXPECT_EQ(empty.Load().Size(), 0);
  ASSERT_TRUE(empty.LoadedBytes());
}

TEST_F(ScenarioFileTest, AFileThatLosesBytesWhileReadIsAReadFailure) {
  WriteFile(dir_ / "scene.txt", std::string(4096, 'x'));
  ScenarioFile opened = ScenarioFile::Open(dir_ / "scene.txt");
  ScenarioSource* source = &opened.Load();
  std::vector<std::uint8_t> buffer(4096);
  EXPECT_EQ(source->Read(buffer.data(), 1000), 1000u);
  fs::resize_file(dir_ / "scene.txt", 2000);
  try {
    source->Read(buffer.data(), 3096);
    ADD_FAILURE() << "the short read was not reported";
  } catch (const FileError& error) {
    EXPECT_EQ(error.action, FileAction::kRead);
    EXPECT_EQ(error.reason, "the file was shortened while it was read");
  }
}

// The reason a file cannot be opened, or "" when it opens.
std::string FailureOf(const fs::path& path) {
  try {
    ScenarioFile::Open(path);
  } catch (const FileError& error) {
    EXPECT_EQ(error.action, FileAction::kRead);
    return error.reason;
  }
  return std::string();
}

TEST_F(ScenarioFileTest, OpeningFailsWithTheReason) {
  fs::create_directories(dir_ / "folder.txt");
  EXPECT_EQ(FailureOf(dir_ / "folder.txt"), "is a folder");
  EXPECT_EQ(FailureOf(dir_ / "missing.txt"), "No such file or directory");
  WriteFile(dir_ / "huge.txt", "");
  fs::resize_file(dir_ / "huge.txt", std::uintmax_t{1} << 31);  // sparse
  EXPECT_EQ(FailureOf(dir_ / "huge.txt"), "larger than 2 GiB");
}

}  // namespace
}  // namespace quolvex::testing
