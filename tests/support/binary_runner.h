// Runs the built quolvex program in a folder and collects what it printed,
// its exit status and the files it left.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// Runs the program in `dir` with `args`, which is shell text, and so is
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

}  // namespace quolvex::testing
