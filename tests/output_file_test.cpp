// The output file as the core uses it: what it reads back is what was
// written and patched, and nothing is in place before Finish.
#include "cli/platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/platform/process_setup.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

// Each test runs with what the program finds on this system (an unnamed
// file named at the end, on Linux) and with a named temporary file forced.
class OutputFileTest : public FolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  std::unique_ptr<OutputFile> Open(const fs::path& destination) const {
    OutputCapabilities capabilities = SystemCapabilities();
    if (!GetParam()) capabilities.unnamedFiles = false;
    return OutputFile::Open(destination, capabilities);
  }
};
INSTANTIATE_TEST_SUITE_P(Files, OutputFileTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AsTheProgram" : "NamedTemporary";
                         });

// Sizes the buffer before the read, because the file's own ReadBack fills memory that the caller
// provides. A range past the end throws out of here.
std::string ReadBack(OutputFile& file, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  file.ReadBack(offset, bytes.data(), size);
  return bytes;
}

TEST_P(OutputFileTest, ReadsBackWhatWasWrittenAndPatched) {
  WriteFile(dir_ / "scene.dat", "previous output\n");
  const std::unique_ptr<OutputFile> file = Open(dir_ / "scene.dat");
  ASSERT_TRUE(file->Rewritable());
  file->Write("jump3 xxxxxxxx\n");
  file->Write(std::string(100000, 'a'));
  file->Overwrite(6, "00000042");
  EXPECT_EQ(ReadBack(*file, 0, 15), "jump3 00000042\n");
  EXPECT_EQ(ReadBack(*file, 99990, 25), std::string(25, 'a'));
  // The file goes on where it ended: a read back moves nothing.
  file->Write("end\n");
  file->Truncate(100015 + 3);
  EXPECT_EQ(ReadBack(*file, 100010, 8), "aaaaaend");
  // More than was written is a failure of the file, not of the scenario.
  EXPECT_THROW(ReadBack(*file, 100010, 9), FileError);
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "previous output\n");
  file->Finish();
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "jump3 00000042\n" + std::string(100000, 'a') + "end");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_P(OutputFileTest, AbandonedLeavesTheDestinationAsItWas) {
  WriteFile(dir_ / "scene.dat", "previous output\n");
  {
    const std::unique_ptr<OutputFile> file = Open(dir_ / "scene.dat");
    file->Write("new output\n");
  }
  const std::unique_ptr<OutputFile> file = Open(dir_ / "other.dat");
  file->Write("new output\n");
  file->Abandon();
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "previous output\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_P(OutputFileTest, FailuresAreThrownWithTheReason) {
  fs::create_directories(dir_ / "folder.dat");
  try {
    Open(dir_ / "folder.dat");
    ADD_FAILURE() << "a folder was opened as the output";
  } catch (const FileError& error) {
    EXPECT_EQ(error.action, FileAction::kCreate);
    EXPECT_EQ(error.reason, "Is a directory");
  }
  EXPECT_THROW(Open(dir_ / "missing" / "scene.dat"), FileError);
}

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

// With keepUnchanged, an output that holds the bytes already in place
// leaves the file as it is; any difference replaces it.
TEST_P(OutputFileTest, AnUnchangedOutputLeavesTheFileAsItIs) {
  const std::string old = std::string(200000, 'x') + "end\n";
  struct Case {
    const char* what;
    std::string fresh;
    OutputFile::Placed placed;
  };
  std::string oneByte = old;
  oneByte[150000] = 'y';
  const Case cases[] = {
      {"the same bytes", old, OutputFile::Placed::kUnchanged},
      {"a byte changed", oneByte, OutputFile::Placed::kReplaced},
      {"a byte more", old + "!", OutputFile::Placed::kReplaced},
      {"a byte less", old.substr(0, old.size() - 1), OutputFile::Placed::kReplaced},
      {"nothing", "", OutputFile::Placed::kReplaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir_ / "target.dat", old);
    fs::remove(dir_ / "scene.dat");
    fs::create_symlink("target.dat", dir_ / "scene.dat");  // the file a link leads to
    fs::create_hard_link(dir_ / "target.dat", dir_ / "second.dat");
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "target.dat").c_str(), past, 0), 0);
    ASSERT_EQ(chmod((dir_ / "target.dat").c_str(), 0640), 0);
    const struct stat before = StatusOf(dir_ / "target.dat");
    const std::unique_ptr<OutputFile> file = Open(dir_ / "scene.dat");
    file->Write(c.fresh);
    EXPECT_EQ(file->Finish(true), c.placed);
    const struct stat after = StatusOf(dir_ / "target.dat");
    EXPECT_EQ(ReadFile(dir_ / "target.dat"), c.fresh);
    EXPECT_TRUE(fs::is_symlink(dir_ / "scene.dat"));
    if (c.placed == OutputFile::Placed::kUnchanged) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
      EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
      EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
      EXPECT_EQ(after.st_nlink, 2u);
    } else {
      EXPECT_NE(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_nlink, 1u);
      EXPECT_EQ(ReadFile(dir_ / "second.dat"), old);
    }
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    fs::remove(dir_ / "second.dat");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
  }
  // Without keepUnchanged the same bytes replace the file all the same.
  WriteFile(dir_ / "scene.dat", old);
  const struct stat before = StatusOf(dir_ / "scene.dat");
  const std::unique_ptr<OutputFile> file = Open(dir_ / "scene.dat");
  file->Write(old);
  EXPECT_EQ(file->Finish(), OutputFile::Placed::kReplaced);
  EXPECT_NE(StatusOf(dir_ / "scene.dat").st_ino, before.st_ino);
}

// One OutputFile per conversion, on threads of one process: every output
// is whole and nothing else is left.
TEST_P(OutputFileTest, ConversionsOnThreadsAtOnceKeepToTheirOwnFiles) {
  constexpr int kThreads = 16;
  constexpr int kFilesEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < kFilesEach; ++k) {
        const std::string name = std::to_string(t) + "-" + std::to_string(k) + ".dat";
        const std::unique_ptr<OutputFile> file = Open(dir_ / name);
        file->Write(std::string(1000 + k, static_cast<char>('a' + t)));
        file->Overwrite(0, name);
        if (k % 3 == 2) {
          file->Abandon();
        } else {
          file->Finish();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::size_t files = 0;
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kFilesEach; ++k) {
      const std::string name = std::to_string(t) + "-" + std::to_string(k) + ".dat";
      if (k % 3 == 2) {
        EXPECT_FALSE(fs::exists(dir_ / name)) << name;
        continue;
      }
      std::string expected(1000 + k, static_cast<char>('a' + t));
      expected.replace(0, name.size(), name);
      EXPECT_EQ(ReadFile(dir_ / name), expected) << name;
      ++files;
    }
  }
  EXPECT_EQ(static_cast<std::size_t>(
                std::distance(fs::directory_iterator(dir_), fs::directory_iterator())),
            files);
}

}  // namespace
}  // namespace quolvex::testing
