// The output file when a system call fails at the moment that matters: the
// old output stays byte for byte, no temporary file is left, and the
// failure says what was being done and why. The calls fail through a table
// given in the capabilities (posix/file_calls.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/platform/output_file.h"
#include "cli/platform/posix/file_calls.h"
#include "cli/platform/process_setup.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/in_process_run.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

// The writes of a test so far, for a write that fails after the first.
std::atomic<int> gWrites{0};

int Failing(int error) {
  errno = error;
  return -1;
}

bool Unnamed(int flags) {
#ifdef O_TMPFILE
  return (flags & O_TMPFILE) == O_TMPFILE;
#else
  static_cast<void>(flags);
  return false;
#endif
}

bool Always(bool, bool) { return true; }
// Made for a named temporary file, or on renaming the unnamed file's
// temporary name over the file it replaces; a new name is linked in place.
bool Renamed(bool unnamed, bool replacing) { return !unnamed || replacing; }
bool NamedOnly(bool unnamed, bool) { return !unnamed; }
bool UnnamedOnly(bool unnamed, bool) { return unnamed; }

FileCalls With(void (*change)(FileCalls&)) {
  FileCalls calls = SystemFileCalls();
  change(calls);
  return calls;
}

struct Fault {
  const char* name;
  FileCalls calls;
  // What the output file does of it; nothing: it goes on and the new
  // output is in place.
  std::optional<FileAction> action;
  std::string reason;
  // Whether the call is made for an unnamed file (O_TMPFILE, linked at the
  // end) or a named temporary one, replacing a file or making a new name.
  bool (*meets)(bool unnamed, bool replacing) = Always;
  // The action for a new name, where it differs.
  std::optional<FileAction> newNameAction = std::nullopt;
  // Whether the output, in place, did not get the replaced file's mode or
  // owner (OutputFile::ModeNotKept).
  bool notKept = false;
};

const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"RenameAcrossFileSystems", With([](FileCalls& c) {
         c.renameat = [](int, const char*, int, const char*) { return Failing(EXDEV); };
       }),
       FileAction::kRename, "Invalid cross-device link", Renamed},
      {"RenameRefused", With([](FileCalls& c) {
         c.renameat = [](int, const char*, int, const char*) { return Failing(EACCES); };
       }),
       FileAction::kRename, "Permission denied", Renamed},
      {"WriteCutShortThenDiskFull", With([](FileCalls& c) {
         c.write = [](int fd, const void* bytes, size_t size) -> ssize_t {
           if (gWrites++ > 0) return Failing(ENOSPC);
           return ::write(fd, bytes, size / 2);  // half of it
         };
       }),
       FileAction::kWrite, "No space left on device"},
      {"WriteOfNothing",
       With([](FileCalls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return 0; }; }),
       FileAction::kWrite, "No space left on device"},
      {"CloseGivesIoError", With([](FileCalls& c) {
         c.close = [](int fd) {
           ::close(fd);
           return Failing(EIO);
         };
       }),
       FileAction::kWrite, "Input/output error"},
      {"NamedTemporaryRefused", With([](FileCalls& c) {
         c.openat = [](int folder, const char* name, int flags, mode_t mode) {
           if ((flags & O_EXCL) != 0) return Failing(EACCES);
           return SystemFileCalls().openat(folder, name, flags, mode);
         };
       }),
       FileAction::kCreate, "Permission denied", NamedOnly},
      // A file system without unnamed files: a named one instead.
      {"UnnamedFileNotSupported", With([](FileCalls& c) {
         c.openat = [](int folder, const char* name, int flags, mode_t mode) {
           if (Unnamed(flags)) return Failing(EOPNOTSUPP);
           return SystemFileCalls().openat(folder, name, flags, mode);
         };
       }),
       std::nullopt, ""},
      {"UnnamedFileRefused", With([](FileCalls& c) {
         c.openat = [](int folder, const char* name, int flags, mode_t mode) {
           if (Unnamed(flags)) return Failing(EACCES);
           return SystemFileCalls().openat(folder, name, flags, mode);
         };
       }),
       FileAction::kCreate, "Permission denied", UnnamedOnly},
      {"LinkNotPermitted", With([](FileCalls& c) {
         c.linkat = [](int, const char*, int, const char*, int) { return Failing(EPERM); };
       }),
       FileAction::kCreate, "Operation not permitted", UnnamedOnly, FileAction::kRename},
      {"LinkNameAlwaysTaken", With([](FileCalls& c) {
         c.linkat = [](int, const char*, int, const char*, int) { return Failing(EEXIST); };
       }),
       FileAction::kCreate, "File exists", UnnamedOnly},
      // A file system that keeps no mode (FAT over FUSE): the output is
      // written all the same, and the mode not kept is noted.
      {"ModeNotImplemented",
       With([](FileCalls& c) { c.fchmod = [](int, mode_t) { return Failing(ENOSYS); }; }),
       std::nullopt, "", Always, std::nullopt, true},
      {"ModeNotPermitted",
       With([](FileCalls& c) { c.fchmod = [](int, mode_t) { return Failing(EPERM); }; }),
       std::nullopt, "", Always, std::nullopt, true},
      {"ModeNotSupported",
       With([](FileCalls& c) { c.fchmod = [](int, mode_t) { return Failing(EOPNOTSUPP); }; }),
       std::nullopt, "", Always, std::nullopt, true},
      {"ModeChangeFailsOtherwise",
       With([](FileCalls& c) { c.fchmod = [](int, mode_t) { return Failing(EIO); }; }),
       FileAction::kCreate, "Input/output error", Renamed},
      // Another owner cannot be given: the file keeps its maker's (noted
      // where the old one was another's: the tests as root give it one).
      {"OwnerNotPermitted",
       With([](FileCalls& c) { c.fchown = [](int, uid_t, gid_t) { return Failing(EPERM); }; }),
       std::nullopt, "", Always, std::nullopt, geteuid() == 0},
  };
  return faults;
}

// Each fault with what the program finds on this system (an unnamed file
// on Linux) and with a named temporary file forced.
class FaultSeam : public FolderTest,
                  public ::testing::WithParamInterface<std::tuple<std::size_t, bool>> {
 protected:
  const Fault& fault() const { return Faults()[std::get<0>(GetParam())]; }
  OutputCapabilities Capabilities() const {
    OutputCapabilities capabilities = SystemCapabilities();
    if (!std::get<1>(GetParam())) capabilities.unnamedFiles = false;
    capabilities.fileCalls = &fault().calls;
    return capabilities;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;  // hidden names too
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

INSTANTIATE_TEST_SUITE_P(Calls, FaultSeam,
                         ::testing::Combine(::testing::Range<std::size_t>(0, Faults().size()),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<std::size_t, bool>>& info) {
                           return std::string(Faults()[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) ? "AsTheProgram" : "NamedTemporary");
                         });

TEST_P(FaultSeam, OldOutputKeptNothingLeftReasonGiven) {
  const std::string old = "previous output\n";
  const std::string fresh = std::string(70000, 'n') + "\n";
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "replacing a file" : "a new name");
    fs::remove(dir_ / "scene.dat");
    if (existing) {
      WriteFile(dir_ / "scene.dat", old);
      // As root, another owner than the one who writes.
      if (geteuid() == 0) {
        ASSERT_EQ(chown((dir_ / "scene.dat").c_str(), 1, 1), 0);
      }
    }
    gWrites = 0;
    const OutputCapabilities capabilities = Capabilities();
    std::optional<FileError> failure;
    bool notKept = false;
    try {
      const std::unique_ptr<OutputFile> file = OutputFile::Open(dir_ / "scene.dat", capabilities);
      file->Write(fresh);
      notKept = file->ModeNotKept();
      file->Finish();
    } catch (const FileError& error) {
      failure = error;
    }
    const bool met = fault().meets(capabilities.unnamedFiles, existing);
    const std::vector<std::string> remaining = Entries();
    if (!met || !fault().action) {
      EXPECT_FALSE(failure) << failure->reason;
      EXPECT_EQ(remaining, std::vector<std::string>{"scene.dat"});
      EXPECT_EQ(ReadFile(dir_ / "scene.dat"), fresh);
      EXPECT_EQ(notKept, existing && fault().notKept);
      continue;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->action,
              !existing && fault().newNameAction ? *fault().newNameAction : *fault().action);
    EXPECT_EQ(failure->reason, fault().reason);
    if (existing) {
      EXPECT_EQ(remaining, std::vector<std::string>{"scene.dat"});
      EXPECT_EQ(ReadFile(dir_ / "scene.dat"), old);
    } else {
      EXPECT_EQ(remaining, std::vector<std::string>{});
    }
  }
}

// A run over old outputs on a file system that keeps no modes: every
// output is written, and that the modes were not kept is said once.
TEST_F(FolderTest, ModesNotKeptAreSaidOnceARun) {
  Scenario s;
  s.Byte(0xfe).Str("text").Byte(0x00);
  for (const char* name : {"a", "b", "c"}) {
    WriteFile(dir_ / (std::string(name) + ".txt"), s.bytes());
    WriteFile(dir_ / (std::string(name) + ".dat"), "old\n");
  }
  static const FileCalls refusingModes =
      With([](FileCalls& c) { c.fchmod = [](int, mode_t) { return Failing(ENOSYS); }; });
  InProcessSetup setup;
  setup.capabilities.fileCalls = &refusingModes;
  const InProcessRun run = RunInProcess(dir_, {"-j", "3", "a.txt", "b.txt", "c.txt"}, setup);
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_EQ(ReadFile(dir_ / (std::string(name) + ".dat")), "text\nend\n") << name;
  }
  const std::string note = ": the old output's owner or mode could not be kept (said once a run)\n";
  const std::size_t first = run.err.find(note);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(note, first + 1), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quolvex::testing
