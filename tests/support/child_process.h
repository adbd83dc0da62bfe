// A program the test starts as its own child, directly (fork and exec, no
// shell between), so that the test is the parent that reaps it: waiting
// for it is waitpid, which works whoever is process 1.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quolvex::testing {

// What a standard stream of the child is, when not a descriptor of the test's.
inline constexpr int kInherited = -1;  // the test's own
inline constexpr int kClosed = -2;
inline constexpr int kNullDevice = -3;

// How the child starts, beyond its arguments.
struct ProgramSetup {
  // Its standard streams: a descriptor of the test's, or one of the above.
  int in = kNullDevice;
  int out = kInherited;
  int err = kInherited;
  std::optional<mode_t> umask;
  std::optional<rlim_t> fileSizeLimit;      // bytes (ulimit -f)
  std::optional<rlim_t> addressSpaceLimit;  // bytes (ulimit -v)
};

// The setup that only gives the standard output and error.
inline ProgramSetup WithStreams(int out, int err) {
  ProgramSetup setup;
  setup.out = out;
  setup.err = err;
  return setup;
}

class ChildProcess {
 public:
  // Runs `argv` (argv[0] is the program's path) in `dir`, with only its
  // standard streams open. The signals that end a run are reset to their
  // default actions and unblocked: one that whoever started the tests
  // ignores stays ignored otherwise, as under nohup.
  ChildProcess(const std::filesystem::path& dir, std::vector<std::string> argv,
               const ProgramSetup& setup = {}) {
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const std::string folder = dir.string();
    pid_ = fork();
    if (pid_ != 0) return;
    // The child: only calls that are safe after fork in a threaded process.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int ending : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) signal(ending, SIG_DFL);
    const int streams[] = {setup.in, setup.out, setup.err};
    for (int fd = 0; fd < 3; ++fd) {
      if (streams[fd] == kClosed) {
        close(fd);
      } else if (streams[fd] == kNullDevice) {
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null < 0 || dup2(null, fd) < 0) _exit(126);
        close(null);
      } else if (streams[fd] != kInherited && streams[fd] != fd) {
        if (dup2(streams[fd], fd) < 0) _exit(126);
      }
    }
    // The test's other descriptors (the far end of a pipe) are not the
    // program's: a pipe whose reader the test closed has none left.
    closefrom(3);
    if (setup.umask) ::umask(*setup.umask);
    const auto limit = [](int resource, const std::optional<rlim_t>& bytes) {
      if (!bytes) return true;
      const rlimit value{*bytes, *bytes};
      return setrlimit(resource, &value) == 0;
    };
    if (!limit(RLIMIT_FSIZE, setup.fileSizeLimit) || !limit(RLIMIT_AS, setup.addressSpaceLimit)) {
      _exit(126);
    }
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's id; not positive when it could not be started.
  pid_t pid() const { return pid_; }
  void Signal(int number) const { kill(pid_, number); }
  // Waits for the child to end; its raw status (sys/wait.h).
  int Wait() {
    if (!status_) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      status_ = status;
    }
    return *status_;
  }
  // The exit status, or -1 when it ended otherwise (by a signal).
  int ExitStatus() {
    const int status = Wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace quolvex::testing
