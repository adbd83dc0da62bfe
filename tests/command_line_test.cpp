// The command line through the program: a refused one touches nothing, not
// even a file named like the option it refuses; and the README's table of
// options lists exactly the options the program has.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "cli/batch/console.h"
#include "cli/command/convert_command.h"
#include "cli/command/options.h"
#include "cli/platform/process_setup.h"
#include "tests/support/binary_runner.h"
#include "tests/support/folder_test.h"
#include "tests/support/scenario_builder.h"

namespace quolvex::testing {
namespace {

namespace fs = std::filesystem;

// Every entry under `dir` with its kind, size and modification and change
// times to the nanosecond.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    struct stat info {};
    lstat(entry.path().c_str(), &info);
    std::ostringstream text;
    text << std::oct << info.st_mode << std::dec << " " << info.st_size << " "
         << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec << " " << info.st_ctim.tv_sec << "."
         << info.st_ctim.tv_nsec;
    entries[fs::relative(entry.path(), dir).string()] = text.str();
  }
  return entries;
}

class CommandLine : public FolderTest {};

TEST_F(CommandLine, RefusedBeforeAnythingIsTouched) {
  for (const char* name : {"a.txt", "b.txt", "-x.txt", "--no-partail.txt", "sub/c.txt"}) {
    fs::create_directories((dir_ / name).parent_path());
    WriteFile(dir_ / name, OneLine());
  }
  WriteFile(dir_ / "a.dat", "previous\n");
  const std::string unknown = "' (quolvex --help lists the options)\n";
  struct Case {
    const char* args;
    std::string err;  // the whole of standard error
  } cases[] = {
      // Files of these names exist: they are refused all the same.
      {"--no-partail.txt a.txt", "quolvex: unknown option '--no-partail.txt" + unknown},
      {"a.txt -x.txt", "quolvex: unknown option '-x.txt" + unknown},
      {"-j 2 -d out a.txt b.txt --no-partail.txt",
       "quolvex: unknown option '--no-partail.txt" + unknown},
      {"--report r.json -j2 a.txt --bogus", "quolvex: unknown option '--bogus" + unknown},
      {"-q -d", "quolvex: '-d' needs a value (quolvex --help for more)\n"},
      {"-j 2 a.txt --report",
       "quolvex: '--report': options come before the files (quolvex "
       "--help for more)\n"},
      {"-r -d out sub", "quolvex: -r needs --iglob PATTERN, for example --iglob '*.TXT'\n"},
      {"--iglob '*.txt' -d out sub",
       "quolvex: --iglob chooses among the files of the folders "
       "that -r walks: give -r too (quolvex --help for more)\n"},
      {"-o x.dat -j 2 a.txt",
       "quolvex: -o names one FILE's output: not with -j (quolvex --help "
       "for more)\n"},
      {"-o x.dat -d out a.txt",
       "quolvex: -o names one FILE's output: not with -d (quolvex --help "
       "for more)\n"},
      {"-n -o - a.txt",
       "quolvex: -n writes nothing, and '-o -' names standard output for the "
       "script: leave out one of them (quolvex --help for more)\n"},
      {"--report - a.txt",
       "quolvex: '--report -' would mix the report into the messages on "
       "standard output: name a file (quolvex --help for more)\n"},
      {"--list --report r.json a.txt",
       "quolvex: --list writes no file and takes no other option "
       "(quolvex --help for more)\n"},
      {"-q -q a.txt", "quolvex: '-q' is given twice (quolvex --help for more)\n"},
  };
  const std::map<std::string, std::string> before = Snapshot(dir_);
  for (const Case& k : cases) {
    const ProcessRun run = RunQuolvex(dir_, k.args);
    EXPECT_EQ(run.out, "err argc\n") << k.args;
    EXPECT_EQ(run.err, k.err) << k.args;
    EXPECT_EQ(run.status, 1) << k.args;
    EXPECT_EQ(Snapshot(dir_), before) << k.args;
  }
  // One argument stays a file name: converted when it names a file, a
  // mistyped option when it does not.
  const ProcessRun named = RunQuolvex(dir_, "--no-partail.txt");
  EXPECT_EQ(named.out, "quolvex ... --no-partail.txt\n");
  EXPECT_EQ(named.status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "--no-partail.dat"));
  const ProcessRun mistyped = RunQuolvex(dir_, "--lsit");
  EXPECT_EQ(mistyped.out, "err openname\n");
  EXPECT_EQ(mistyped.err, "quolvex: unknown option '--lsit" + unknown);
  EXPECT_EQ(mistyped.status, 1);
}

// The texts of a run in process, each stream's apart.
struct Gathered {
  std::string out;
  std::string err;
};

void Gather(std::FILE* stream, std::string_view text, void* context) {
  Gathered& gathered = *static_cast<Gathered*>(context);
  (stream == stdout ? gathered.out : gathered.err).append(text);
}

// The command's texts as a run with standard error on a terminal, and
// with -q, gives them: names escaped on standard error only, no banner of
// a file that converts.
TEST_F(CommandLine, RunOnATerminalAndQuiet) {
  const std::string odd = (dir_ / "s\x1b[2J.txt").string();
  const std::string raw = (dir_ / "s\x1b[2J").string();
  Scenario damaged;
  damaged.Byte(0xfe).Str("kept").Byte(0x05);
  WriteFile(odd, damaged.bytes());
  WriteFile(dir_ / "good.txt", OneLine());
  Options options = ParseOptions({"-q", "-j", "2", odd, (dir_ / "good.txt").string()});
  ASSERT_EQ(options.command, Command::kConvert) << options.usage;
  Gathered gathered;
  RunStreams streams;
  streams.write = Gather;
  streams.context = &gathered;
  streams.errorIsTerminal = true;
  ProgressDelays never;
  never.firstShown = std::chrono::hours(1);
  EXPECT_EQ(ConvertCommand(options, SystemCapabilities(), streams, never), 1);
  EXPECT_EQ(gathered.out, "quolvex ... " + odd + "\nError\n");
  const std::string shown = (dir_ / "s\\x1b[2J.txt").string();
  EXPECT_EQ(gathered.err.find('\x1b'), std::string::npos) << gathered.err;
  EXPECT_EQ(gathered.err.rfind("quolvex: " + shown + ": error at offset 0x", 0), 0u)
      << gathered.err;
  EXPECT_NE(gathered.err.find("quolvex: failed: " + shown + ": error"), std::string::npos)
      << gathered.err;
  const std::string last = "\nquolvex: 2 files, 1 failure\n";
  EXPECT_EQ(gathered.err.substr(gathered.err.size() - last.size()), last);
  EXPECT_TRUE(fs::exists(raw + ".dat"));
}

// The names in the first column of the README's table of options.
std::set<std::string> ReadmeOptions() {
  std::ifstream in(std::string(QUOLVEX_SOURCE_DIR) + "/README.md");
  std::string line;
  bool inside = false;
  std::set<std::string> names;
  while (std::getline(in, line)) {
    if (line == "<!-- options:begin -->") inside = true;
    if (line == "<!-- options:end -->") break;
    if (!inside || line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(2, line.find(" |", 2) - 2);
    // Each `...` span names an option by its first word: "-j N", "-jN",
    // "--jobs=N" are all -j or --jobs.
    for (std::size_t open = cell.find('`'); open != std::string::npos;
         open = cell.find('`', cell.find('`', open + 1) + 1)) {
      const std::string span = cell.substr(open + 1, cell.find('`', open + 1) - open - 1);
      std::string name = span.substr(0, span.find_first_of(" ="));
      if (name.size() > 2 && name[0] == '-' && name[1] != '-') name = name.substr(0, 2);
      names.insert(name);
    }
  }
  return names;
}

TEST(Readme, TheTableOfOptionsListsExactlyTheOptions) {
  std::set<std::string> expected = {"--", "/?"};
  for (const OptionInfo& option : OptionTable()) {
    expected.insert(std::string(option.longName));
    if (!option.shortName.empty()) expected.insert(std::string(option.shortName));
  }
  EXPECT_EQ(ReadmeOptions(), expected);
}

}  // namespace
}  // namespace quolvex::testing
