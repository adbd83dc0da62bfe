// Runs the built quolvex program in a folder and collects what it printed,
// its exit status and the files it left.
#pragma once

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace quolvex::testing {

struct ProcessRun {
  std::string out;
  std::string err;
  int status;  // the exit status, or -1 when the program did not exit
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The program the tests run: the one built beside them, or a copy that
// QUOLVEX_TEST_PROGRAM names (CI runs a test as another user from a folder
// that user can reach).
inline std::string TestedProgram() {
  const char* copy = std::getenv("QUOLVEX_TEST_PROGRAM");
  return copy != nullptr && *copy != '\0' ? copy : QUOLVEX_BINARY;
}

// Runs the program through the shell, for a test that needs one (a
// redirection, a pipeline); RunProgram below starts it directly. In `dir`,
// with `args`, which is shell text, and so is
// `before`, which the command line starts with (such as "ulimit -f 1;"). Its
// standard output and error pass through files in `dir` that are removed
// afterwards.
inline ProcessRun RunQuolvex(const std::filesystem::path& dir, const std::string& args,
                             const std::string& before = "") {
  const std::string command = "cd '" + dir.string() + "' && { " + before + " '" + TestedProgram() +
                              "' " + args + " >stdout.txt 2>stderr.txt\n}";
  const int raw = std::system(command.c_str());
  ProcessRun run{ReadFile(dir / "stdout.txt"), ReadFile(dir / "stderr.txt"),
                 WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  std::filesystem::remove(dir / "stdout.txt");
  std::filesystem::remove(dir / "stderr.txt");
  return run;
}

// The program's command line: its path, then `args`.
inline std::vector<std::string> QuolvexCommand(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {TestedProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Everything written to `fd` from its start.
inline std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

enum class Streams { kApart, kOneLog };

// Runs the program in `dir` with `args`, started directly (no shell): its
// standard output and error go to files without a name, so that nothing
// of the runner's is in `dir`. With kOneLog both go to one, `out`, as
// `quolvex ARGS >log 2>&1`. `setup`'s streams other than standard input
// are not used.
inline ProcessRun RunProgram(const std::filesystem::path& dir, const std::vector<std::string>& args,
                             ProgramSetup setup = {}, Streams streams = Streams::kApart) {
  const int out = memfd_create("stdout", MFD_CLOEXEC);
  const int err = streams == Streams::kOneLog ? out : memfd_create("stderr", MFD_CLOEXEC);
  setup.out = out;
  setup.err = err;
  ChildProcess child(dir, QuolvexCommand(args), setup);
  const int status = child.pid() > 0 ? child.ExitStatus() : -1;
  ProcessRun run{ReadAll(out), streams == Streams::kOneLog ? std::string() : ReadAll(err), status};
  close(out);
  if (err != out) close(err);
  return run;
}

}  // namespace quolvex::testing
