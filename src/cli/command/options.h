// The command line's grammar:
//
//   quolvex [OPTION]... FILE         convert FILE
//   quolvex -j N [OPTION]... FILE... convert each FILE, N at a time
//   quolvex --list FILE              list what each instruction of FILE became
//   quolvex --help | -h              the usage text (also "/?" on Windows)
//   quolvex --version | -V           the version
//
// One table (OptionTable) names every option: its long and short form and
// whether it takes a value. A value is the next argument, or joined on as
// --name=VALUE; -j also takes its number joined on (-j4). Options come
// before the files; "--" ends them, so that "quolvex -- --help" converts a
// file named "--help".
//
// A single argument that is no option is a file name, whatever it begins
// with: "quolvex -scene.TXT" converts that file, and one that names nothing
// ends as a missing file does. With two arguments or more, every argument
// before "--" that begins with '-' (but "-" alone) and is no option refuses
// the whole command line, whether or not a file of that name exists
// ("./-x" or "-- -x" name such a file). That, no file, two files without
// -j, an option twice, an option after a file or options that do not go
// together is a usage error ("err argc") with its reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command/shown_names.h"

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

// One option as the table gives it.
struct OptionInfo {
  std::string_view longName;   // "--jobs"
  std::string_view shortName;  // "-j", or empty
  std::string_view value;      // what the value stands for ("N"), empty for none
  std::string_view help;       // what it does, for --help (one paragraph)
};

// Every option, in the order --help lists them. "/?" (Windows) is a
// spelling of --help, not an option of its own.
const std::vector<OptionInfo>& OptionTable();

// `args` are the arguments after the program's own path. The arguments
// that a refusal names are shown in `names`' style (standard error's).
Options ParseOptions(const std::vector<std::string>& args, const NameStyle& names = NameStyle());

// "quolvex --help": what the program does, how to call it, every option
// (from OptionTable), what the listing shows and the exit statuses.
std::string_view HelpText();
// "quolvex VERSION\n".
std::string_view VersionText();
// The line on standard error after "err argc" for a command line that is
// not understood at all.
std::string_view UsageLine();

}  // namespace quolvex
