// The command line's grammar:
//
//   quolvex [-d DIR] [--no-partial] FILE         convert FILE
//   quolvex -j N [-d DIR] [--no-partial] FILE... convert each FILE, N at a time
//   quolvex --list FILE                          list what each instruction of FILE became
//   quolvex --help | -h                          the usage text (also "/?" on Windows)
//   quolvex --version | -V                       the version
//
// The jobs are also written -jN, --jobs N and --jobs=N; the folder
// --output-dir DIR and --output-dir=DIR. Options come before the files;
// "--" ends them, so that "quolvex -- --help" converts a file named
// "--help". Only these exact forms, with a value where one is joined on,
// are options: any other argument is a file name, whatever it begins with
// ("-scene.TXT", "-j2.txt"). Anything else, such as no file, two files
// without -j, an option twice or an option after a file, is a usage error
// ("err argc") with its reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quolvex {

enum class Command { kConvert, kList, kHelp, kVersion, kUsageError };

// The most conversions that run at once.
inline constexpr int kMostJobs = 1024;

struct Options {
  Command command = Command::kUsageError;
  std::vector<std::string> files;  // for kConvert (one without -j) and kList (one)
  // -j: how many conversions run at once, 0 for one per processor; -1
  // without -j.
  int jobs = -1;
  std::string outputFolder;         // -d, empty without it
  bool keepPreviousOnStop = false;  // --no-partial
  bool optionsEnded = false;        // "--" came before the files
  bool quiet = false;               // -q: no banner for a file that converts, no progress line
  bool dryRun = false;              // -n: opens the inputs, writes nothing, says where each goes
  bool keepUnchanged = false;       // --keep-unchanged: an identical old output is left alone
  bool recursive = false;           // -r: each FILE that is a folder is walked
  std::vector<std::string> iglobs;  // --iglob: the names -r takes, matched ignoring case
  std::string outputFile;           // -o: the one output's path ("-": standard output)
  std::string reportFile;           // --report: one JSON line per file
  // For kUsageError: the line on standard error after "err argc".
  std::string usage;

  bool batch() const { return jobs >= 0; }
};

// `args` are the arguments after the program's own path.
Options ParseOptions(const std::vector<std::string>& args);

// "quolvex --help": what the program does, how to call it, where the output
// goes, what the listing shows and the exit statuses.
std::string_view HelpText();
// "quolvex VERSION\n".
std::string_view VersionText();
// The line on standard error after "err argc" for a command line that is
// not understood at all.
std::string_view UsageLine();

}  // namespace quolvex
