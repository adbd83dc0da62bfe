// End-to-end, as root in a shared sticky folder where another user (nobody)
// plants links and FIFOs: what is refused, what is still followed, what a
// replaced file keeps, and that no way of ending a run leaves a temporary
// file. Skipped when not run as root or when the user cannot be switched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/platform/output_folder.h"
#include "quolvex/convert.h"
#include "tests/support/binary_runner.h"
#include "tests/support/conversion_run.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string kConverted = "\xb1\njump3 00000000\nend\n";

// A scenario whose output is `lines` message lines of about 1 KiB.
std::string LongDialogue(int lines) {
  Scenario s;
  for (int k = 0; k < lines; ++k) s.Byte(0xfe).Str(std::string(1000, 'a'));
  s.Byte(0x00);
  return s.bytes();
}

bool WaitFor(const std::function<bool()>& holds) {
  for (int k = 0; k < 1000 && !holds(); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return holds();
}

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant files as another user";
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    nobody_ = nobody->pw_uid;
    nogroup_ = nobody->pw_gid;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("quolvex-shared-" + std::to_string(getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::permissions(dir_, static_cast<fs::perms>(01777));  // as /tmp
    if (AsNobody("touch probe && rm probe") != 0) {
      GTEST_SKIP() << "cannot run commands as nobody (setpriv)";
    }
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Whether nobody can run the program: not where a folder on its way is
  // closed to other users (a build under a private temporary folder).
  bool NobodyRunsTheProgram() const { return AsNobody("test -x '" QUOLVEX_BINARY "'") == 0; }

  // Runs shell text in the folder as nobody; its exit status.
  int AsNobody(const std::string& script) const {
    const std::string command = "cd '" + dir_.string() +
                                "' && setpriv --reuid=" + std::to_string(nobody_) +
                                " --regid=" + std::to_string(nogroup_) + " --clear-groups sh -c '" +
                                script + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  ProcessRun Quolvex(const std::string& args, const std::string& before = "") const {
    return RunQuolvex(dir_, args, before);
  }

  Names Entries(const fs::path& folder) const {
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  Names Entries() const { return Entries(dir_); }

  // A folder that only root may enter, as /etc/cron.d.
  fs::path RootOnlyFolder() const {
    const fs::path folder = dir_ / "rootonly";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    return folder;
  }

  static std::string Refused(const std::string& output, const std::string& what) {
    return "quolvex: " + output + ": cannot create: Permission denied (" + what +
           " owned by another user)\n";
  }

  fs::path dir_;
  uid_t nobody_ = 0;
  gid_t nogroup_ = 0;
};

// Another user's link is not followed, wherever it leads and wherever it
// stands on the way; nothing is written, before the banner.
TEST_F(SharedFolder, AnotherUsersLinkIsRefused) {
  const fs::path rootOnly = RootOnlyFolder();
  WriteFile(dir_ / "evil.txt", Dialogue());
  WriteFile(rootOnly / "existing", "root's file\n");
  WriteFile(rootOnly / "evil.txt", Dialogue());
  struct Case {
    const char* link;    // planted by nobody in the shared folder
    std::string target;  // what it leads to
    const char* input;
    const char* output;
  } cases[] = {
      {"evil.dat", (rootOnly / "new").string(), "evil.txt", "evil.dat"},
      {"evil.dat", (rootOnly / "existing").string(), "evil.txt", "evil.dat"},
      {"evil.dat", "/dev/null", "evil.txt", "evil.dat"},
      {"evil.dat", "rootonly/new", "evil.txt", "evil.dat"},
      {"sub", rootOnly.string(), "sub/evil.txt", "sub/evil.dat"},  // a folder on the way
  };
  for (const Case& k : cases) {
    ASSERT_EQ(AsNobody("ln -s " + k.target + " " + k.link), 0) << k.target;
    const ProcessRun run = Quolvex(k.input);
    EXPECT_EQ(run.status, 1) << k.target;
    EXPECT_EQ(run.out, std::string("err savefile: ") + k.output + "\n") << k.target;
    EXPECT_EQ(run.err, Refused(k.output, "a symbolic link")) << k.target;
    EXPECT_TRUE(fs::is_symlink(dir_ / k.link)) << k.target;
    fs::remove(dir_ / k.link);
  }
  EXPECT_EQ(Entries(rootOnly), (Names{"evil.txt", "existing"}));
  EXPECT_EQ(ReadFile(rootOnly / "existing"), "root's file\n");
  EXPECT_EQ(Entries(), (Names{"evil.txt", "rootonly"}));
}

// A link of the user running, or of root, is followed as before: the file
// it leads to is replaced and the link stays.
TEST_F(SharedFolder, OwnAndRootsLinksAreFollowed) {
  fs::create_directories(dir_ / "real");
  fs::permissions(dir_ / "real", static_cast<fs::perms>(0777));
  WriteFile(dir_ / "mine.txt", Dialogue());
  WriteFile(dir_ / "theirs.txt", Dialogue());
  fs::create_symlink("real/mine.dat", dir_ / "mine.dat");      // root's, dangling
  fs::create_symlink("real/theirs.dat", dir_ / "theirs.dat");  // root's, run by nobody
  ASSERT_EQ(AsNobody("ln -s theirs.dat real/link.dat"), 0);
  if (!NobodyRunsTheProgram()) GTEST_SKIP() << "nobody cannot reach " QUOLVEX_BINARY;
  EXPECT_EQ(Quolvex("mine.txt").status, 0);
  EXPECT_EQ(AsNobody("'" QUOLVEX_BINARY "' theirs.txt >/dev/null"), 0);
  EXPECT_EQ(ReadFile(dir_ / "real" / "mine.dat"), kConverted);
  EXPECT_EQ(ReadFile(dir_ / "real" / "theirs.dat"), kConverted);
  EXPECT_EQ(fs::read_symlink(dir_ / "mine.dat"), "real/mine.dat");
  EXPECT_EQ(fs::read_symlink(dir_ / "theirs.dat"), "real/theirs.dat");
  EXPECT_EQ(Entries(dir_ / "real"), (Names{"link.dat", "mine.dat", "theirs.dat"}));
}

// Root's link with a second hard link in the shared folder, made there by
// anyone where the system allows it: not followed, whatever owns it.
TEST_F(SharedFolder, ALinkWithAnotherHardLinkIsRefusedInASharedFolder) {
  const fs::path rootOnly = RootOnlyFolder();
  WriteFile(rootOnly / "target", "root's file\n");
  WriteFile(dir_ / "scene.TXT", Dialogue());
  fs::create_symlink(rootOnly / "target", rootOnly / "link");
  ASSERT_EQ(std::system(("ln -P '" + (rootOnly / "link").string() + "' '" +
                         (dir_ / "scene.dat").string() + "'")
                            .c_str()),
            0);
  const ProcessRun run = Quolvex("scene.TXT");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: scene.dat\n");
  EXPECT_EQ(run.err,
            "quolvex: scene.dat: cannot create: Permission denied (a symbolic link with another "
            "hard link, in a folder others may write)\n");
  EXPECT_EQ(ReadFile(rootOnly / "target"), "root's file\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "scene.dat"));
  // With its one link, in a folder that only root may write, it is followed.
  fs::remove(dir_ / "scene.dat");
  fs::create_directories(dir_ / "private");
  fs::permissions(dir_ / "private", static_cast<fs::perms>(0755));
  WriteFile(dir_ / "private" / "scene.TXT", Dialogue());
  ASSERT_EQ(std::system(("ln -P '" + (rootOnly / "link").string() + "' '" +
                         (dir_ / "private" / "scene.dat").string() + "'")
                            .c_str()),
            0);
  EXPECT_EQ(Quolvex("private/scene.TXT").status, 0);
  EXPECT_EQ(ReadFile(rootOnly / "target"), kConverted);
}

// Another user's FIFO is refused at once as the output, without waiting
// for a reader. As the input, root reads only its own.
TEST_F(SharedFolder, AnotherUsersFifoIsRefusedAtOnce) {
  WriteFile(dir_ / "x.txt", Dialogue());
  ASSERT_EQ(AsNobody("mkfifo x.dat"), 0);
  const ProcessRun run = Quolvex("x.txt", "timeout 10");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: x.dat\n");
  EXPECT_EQ(run.err, Refused("x.dat", "a FIFO"));
  EXPECT_EQ(fs::status(dir_ / "x.dat").type(), fs::file_type::fifo);
  // As the input, root's own FIFO is read as a pipe is, waiting for its
  // writer; another user's, or another user's device, which could hold a
  // whole batch, is refused.
  ASSERT_EQ(mkfifo((dir_ / "y.txt").c_str(), 0600), 0);
  const ProcessRun input = Quolvex("y.txt", "{ sleep 0.2; cat x.txt >y.txt; } & timeout 10");
  EXPECT_EQ(input.status, 0) << input.err;
  EXPECT_EQ(input.out, "quolvex ... y.txt\n");
  EXPECT_EQ(ReadFile(dir_ / "y.dat"), RunConversion(Dialogue()).script);
  ASSERT_EQ(AsNobody("mkfifo z.txt"), 0);
  WriteFile(dir_ / "v.txt", Dialogue());
  const bool device = mknod((dir_ / "w.txt").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                      chown((dir_ / "w.txt").c_str(), nobody_, nogroup_) == 0;
  const ProcessRun theirs =
      Quolvex(device ? "-j 2 z.txt v.txt w.txt" : "-j 2 z.txt v.txt", "timeout 10");
  EXPECT_EQ(theirs.status, 1);
  EXPECT_EQ(theirs.out, device ? "err openname\nquolvex ... v.txt\nerr openname\n"
                               : "err openname\nquolvex ... v.txt\n");
  const std::string refusedFifo =
      "quolvex: z.txt: cannot read: Permission denied (a FIFO owned by another user)\n";
  EXPECT_EQ(theirs.err.rfind(refusedFifo, 0), 0u) << theirs.err;
  if (device) {
    EXPECT_NE(theirs.err.find("\nquolvex: w.txt: cannot read: Permission denied (a device owned "
                              "by another user)\n"),
              std::string::npos)
        << theirs.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "z.dat"));
}

TEST_F(SharedFolder, ALinkLoopIsRefusedAndLeftAsItIs) {
  WriteFile(dir_ / "a.txt", Dialogue());
  fs::create_symlink("b.dat", dir_ / "a.dat");
  fs::create_symlink("a.dat", dir_ / "b.dat");
  const ProcessRun run = Quolvex("a.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "err savefile: a.dat\n");
  EXPECT_EQ(run.err, "quolvex: a.dat: cannot create: Too many levels of symbolic links\n");
  EXPECT_EQ(fs::read_symlink(dir_ / "a.dat"), "b.dat");
  EXPECT_EQ(fs::read_symlink(dir_ / "b.dat"), "a.dat");
  EXPECT_EQ(Entries(), (Names{"a.dat", "a.txt", "b.dat"}));
}

// Root replacing another user's file keeps its owner, group and permission
// bits, so that its owner can still read it; a set-user-ID or set-group-ID
// bit is not carried onto the new file.
TEST_F(SharedFolder, AReplacedFileKeepsItsOwnerButNotItsSetIdBits) {
  WriteFile(dir_ / "kept.txt", Dialogue());
  WriteFile(dir_ / "setid.txt", Dialogue());
  ASSERT_EQ(AsNobody("echo old >kept.dat && chmod 0600 kept.dat && echo old >setid.dat && "
                     "chmod 6750 setid.dat"),
            0);
  for (const auto& [name, mode] : {std::pair("kept", 0600), std::pair("setid", 0750)}) {
    EXPECT_EQ(Quolvex(std::string(name) + ".txt").status, 0) << name;
    struct stat st {};
    ASSERT_EQ(stat((dir_ / (std::string(name) + ".dat")).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody_) << name;
    EXPECT_EQ(st.st_gid, nogroup_) << name;
    EXPECT_EQ(st.st_mode & 07777, static_cast<unsigned>(mode)) << name;
  }
  EXPECT_EQ(AsNobody("cat kept.dat >/dev/null"), 0);
  EXPECT_EQ(ReadFile(dir_ / "kept.dat"), kConverted);
}

// What the rename at the end would refuse is refused before the banner,
// and an input without a size is not read before its name is checked.
TEST_F(SharedFolder, WhatCanBeKnownEarlyIsRefusedBeforeTheBanner) {
  const std::string longInput = std::string(252, 'a') + ".b";
  const std::string longOutput = std::string(252, 'a') + ".dat";
  WriteFile(dir_ / longInput, Dialogue());
  WriteFile(dir_ / "theirs.txt", Dialogue());
  WriteFile(dir_ / "theirs.dat", "root's output\n");
  fs::permissions(dir_ / "theirs.txt", static_cast<fs::perms>(0644));
  const ProcessRun tooLong = Quolvex(longInput);
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_EQ(tooLong.out, "err savefile: " + longOutput + "\n");
  EXPECT_EQ(tooLong.err, "quolvex: " + longOutput + ": cannot create: File name too long\n");
  // Another user's output in a sticky folder cannot be replaced by nobody.
  if (!NobodyRunsTheProgram()) GTEST_SKIP() << "nobody cannot reach " QUOLVEX_BINARY;
  EXPECT_EQ(AsNobody("'" QUOLVEX_BINARY "' theirs.txt >out.txt 2>err.txt"), 1);
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "err savefile: theirs.dat\n");
  EXPECT_EQ(ReadFile(dir_ / "err.txt"),
            "quolvex: theirs.dat: cannot create: Operation not permitted\n");
  EXPECT_EQ(ReadFile(dir_ / "theirs.dat"), "root's output\n");
  // Answered at once, not after reading 2 GiB.
  const auto start = std::chrono::steady_clock::now();
  const ProcessRun zero = Quolvex("/dev/zero");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(zero.out, "err savename: /dev/zero\n");
  // An immutable output, where the file system has the flag.
  WriteFile(dir_ / "fixed.txt", Dialogue());
  WriteFile(dir_ / "fixed.dat", "fixed\n");
  const int fd = open((dir_ / "fixed.dat").c_str(), O_RDONLY);
  int flags = FS_IMMUTABLE_FL;
  if (fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) {
    const ProcessRun fixed = Quolvex("fixed.txt");
    flags = 0;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    if (QUOLVEX_LINUX_CALLS) {
      EXPECT_EQ(fixed.out, "err savefile: fixed.dat\n");
      EXPECT_EQ(fixed.err, "quolvex: fixed.dat: cannot create: Operation not permitted\n");
    } else {
      // Without statx the flag is not seen beforehand: the rename fails,
      // after the banner.
      EXPECT_EQ(fixed.out, "quolvex ... fixed.txt\nerr savefile: fixed.dat\n");
      EXPECT_EQ(fixed.err, "quolvex: fixed.dat: cannot rename: Operation not permitted\n");
    }
  }
  if (fd >= 0) close(fd);
  EXPECT_EQ(ReadFile(dir_ / "fixed.dat"), "fixed\n");
}

// The output folder of -d is made through the same walk.
TEST_F(SharedFolder, TheOutputFolderIsMadeWithoutAnotherUsersLink) {
  const fs::path rootOnly = RootOnlyFolder();
  ASSERT_EQ(AsNobody("ln -s " + rootOnly.string() + " evil"), 0);
  // The reason the folder cannot be made, or "" when it is made.
  const auto failure = [](const fs::path& folder) {
    try {
      MakeOutputFolder(folder);
    } catch (const FileError& error) {
      EXPECT_EQ(error.action, FileAction::kCreate);
      return error.reason;
    }
    return std::string();
  };
  EXPECT_EQ(failure(dir_ / "evil" / "made"),
            "Permission denied (a symbolic link owned by another user)");
  EXPECT_TRUE(Entries(rootOnly).empty());
  EXPECT_EQ(failure(dir_ / "out" / "a" / "b"), "");
  EXPECT_TRUE(fs::is_directory(dir_ / "out" / "a" / "b"));
  EXPECT_EQ(failure(dir_ / "out" / "a"), "");  // there already
  WriteFile(dir_ / "file", "");
  EXPECT_EQ(failure(dir_ / "file" / "sub"), "Not a directory");
  EXPECT_EQ(failure(dir_ / "file"), "Not a directory");
}

// A run started with its standard output on a full pipe: it stops at its
// banner, with its output open. Its descriptors are hidden in /proc (in a
// mount namespace of its own), so that its output is a named temporary
// file.
class StalledRun {
 public:
  StalledRun(const fs::path& dir, const std::string& input) {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK) != 0) return;
    const char filler[4096] = {};
    while (write(ends[1], filler, sizeof filler) > 0) {
    }
    pid_ = fork();
    if (pid_ == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      dup2(ends[1], 1);
      fcntl(1, F_SETFL, 0);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execlp("unshare", "unshare", "-m", "sh", "-c",
             "mount -t tmpfs none /proc/$$/fd && exec \"$0\" \"$1\"", QUOLVEX_BINARY, input.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    reader_ = ends[0];
  }
  ~StalledRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      End();
    }
    if (reader_ >= 0) close(reader_);
  }
  pid_t pid() const { return pid_; }
  // Waits for the run to end; the raw status.
  int End() {
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int reader_ = -1;
  bool ended_ = false;
};

bool HasTemporaryFile(const fs::path& dir) {
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(".scene.dat.", 0) == 0) return true;
  }
  return false;
}

bool CanHideProc() {
  return std::system("unshare -m sh -c 'mount -t tmpfs none /proc/$$/fd' 2>/dev/null") == 0;
}

// Every signal whose default action ends the process removes the named
// temporary file first, and the process still ends of that signal.
TEST_F(SharedFolder, EveryEndingSignalRemovesTheTemporaryFile) {
  if (!CanHideProc()) GTEST_SKIP() << "cannot hide /proc/PID/fd (unshare -m)";
  WriteFile(dir_ / "scene.txt", Dialogue());
  WriteFile(dir_ / "scene.dat", "previous output\n");
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,  SIGABRT, SIGBUS, SIGFPE,
                         SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM,  SIGXCPU, SIGSYS, SIGVTALRM,
                         SIGPROF, SIGIO,   SIGSTKFLT, SIGPWR,  SIGRTMIN, SIGRTMAX};
  for (const int signal : signals) {
    StalledRun run(dir_, "scene.txt");
    ASSERT_GT(run.pid(), 0);
    ASSERT_TRUE(WaitFor([&] { return HasTemporaryFile(dir_); })) << strsignal(signal);
    kill(run.pid(), signal);
    const int status = run.End();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
    EXPECT_EQ(Entries(), (Names{"scene.dat", "scene.txt"})) << strsignal(signal);
  }
  EXPECT_EQ(ReadFile(dir_ / "scene.dat"), "previous output\n");
}

// A -j 8 batch over old outputs, with named temporary files (/proc/PID/fd
// hidden), interrupted at a random moment once the first temporary file
// is there: whichever thread takes the signal, no temporary file is left,
// and every output is the old one or the whole new one.
TEST_F(SharedFolder, ABatchInterruptedAtAnyMomentLeavesNoTemporaryFile) {
  if (!CanHideProc()) GTEST_SKIP() << "cannot hide /proc/PID/fd (unshare -m)";
  constexpr int kFiles = 200;
  const std::string scenario = LongDialogue(300);
  const std::string converted = ConvertScenario(scenario).script;
  std::string inputs;
  for (int k = 0; k < kFiles; ++k) {
    WriteFile(dir_ / ("s" + std::to_string(k) + ".txt"), scenario);
    inputs += " s" + std::to_string(k) + ".txt";
  }
  std::mt19937 random(std::random_device{}());
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM};
  for (int round = 0; round < 4; ++round) {
    for (const int signal : signals) {
      for (int k = 0; k < kFiles; ++k)
        WriteFile(dir_ / ("s" + std::to_string(k) + ".dat"), "old\n");
      const pid_t run = fork();
      if (run == 0) {
        for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir_.c_str()) != 0) _exit(126);
        const std::string script =
            "mount -t tmpfs none /proc/$$/fd && exec '" QUOLVEX_BINARY "' -j 8" + inputs;
        execlp("unshare", "unshare", "-m", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      const auto hidden = [&] {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
          if (entry.path().filename().string()[0] == '.') return true;
        }
        return false;
      };
      for (int k = 0; k < 20000 && !hidden(); ++k) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
      kill(run, signal);
      int status = 0;
      waitpid(run, &status, 0);
      const std::string what = std::string(strsignal(signal)) + ", round " + std::to_string(round);
      EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << what;
      for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name[0], '.') << what << ": " << name << " left";
        if (name[0] == '.') fs::remove(entry.path());
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) {
          const std::string output = ReadFile(entry.path());
          EXPECT_TRUE(output == "old\n" || output == converted)
              << what << ": " << name << " has " << output.size() << " bytes";
        }
      }
    }
  }
}

// With the output made without a name, a run killed outright at any
// moment leaves the old output or the new one, and nothing else.
TEST_F(SharedFolder, KilledAtAnyMomentLeavesNoFile) {
  const std::string scenario = LongDialogue(20000);  // 20 MB of output
  WriteFile(dir_ / "scene.txt", scenario);
  const std::string converted = ConvertScenario(scenario).script;
  for (const bool existing : {false, true}) {
    for (const int delayMs : {0, 2, 5, 10, 20, 40, 80}) {
      fs::remove(dir_ / "scene.dat");
      if (existing) WriteFile(dir_ / "scene.dat", "previous output\n");
      const pid_t run = fork();
      if (run == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (chdir(dir_.c_str()) != 0) _exit(126);
        execl(QUOLVEX_BINARY, QUOLVEX_BINARY, "scene.txt", static_cast<char*>(nullptr));
        _exit(127);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      kill(run, SIGKILL);
      waitpid(run, nullptr, 0);
      Names entries = Entries();
      const auto temporary =
          std::find_if(entries.begin(), entries.end(),
                       [](const std::string& name) { return name.rfind(".scene.dat.", 0) == 0; });
      if (temporary != entries.end()) {
        if (QUOLVEX_LINUX_CALLS) {
          // The unnamed file has a name only in the instant between its
          // link under a temporary name and the rename over the old
          // output: a kill there leaves the new output whole under it.
          EXPECT_TRUE(existing) << delayMs << " ms";
          EXPECT_EQ(ReadFile(dir_ / *temporary), converted) << delayMs << " ms";
        }
        // Without unnamed files (O_TMPFILE) a kill that no process outlives
        // may leave the named temporary file: the fallback gives that up.
        fs::remove(dir_ / *temporary);
        entries.erase(temporary);
      }
      if (entries == Names{"scene.txt"}) {
        EXPECT_FALSE(existing) << delayMs << " ms";
        continue;
      }
      ASSERT_EQ(entries, (Names{"scene.dat", "scene.txt"})) << delayMs << " ms";
      const std::string output = ReadFile(dir_ / "scene.dat");
      EXPECT_TRUE(output == converted || (existing && output == "previous output\n"))
          << delayMs << " ms: " << output.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace quolvex::testing
