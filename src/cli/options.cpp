/*
 * Sorts the arguments into options and files in one pass, then derives the command from the flags
 * and counts that pass left behind. Options starts out as a usage error, and only a valid
 * combination replaces that, so each early return of the untouched value reports a mistake. The
 * texts printed for help, version and usage errors are kept here as well.
 */
#include "cli/options.h"

#include "quolvex/version.h"

namespace quolvex {

Options ParseOptions(const std::vector<std::string>& args) {
  bool list = false;
  bool help = false;
  bool version = false;
  int optionCount = 0;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // Once a file has been seen, whatever follows counts as a file too: "a.TXT --list" gives two
    // files and so a usage error.
    if (!optionsEnded && files.empty()) {
      if (arg == "--") {
        // Only the first "--" is dropped; in "-- --" the second is taken as the file's name.
        optionsEnded = true;
        continue;
      }
      if (arg == "--list" || arg == "--help" || arg == "-h" || arg == "--version") {
        list = list || arg == "--list";
        help = help || arg == "--help" || arg == "-h";
        version = version || arg == "--version";
        // Counts repeats as well, so "--list --list" reaches 2 and is refused below, although the
        // flag alone would look valid.
        ++optionCount;
        continue;
      }
    }
    // An unknown option such as "--lst" also lands here and is treated as a file name.
    files.push_back(arg);
  }
  Options options;
  if (help || version) {
    // Alone, or it is a mistake; "--" is not allowed with them either.
    if (optionCount == 1 && files.empty() && !optionsEnded) {
      options.command = help ? Command::kHelp : Command::kVersion;
    }
    return options;
  }
  // With "--list -- --help" there is one option and one file, so the file named --help is listed.
  if (files.size() != 1 || optionCount > 1) return options;
  options.command = list ? Command::kList : Command::kConvert;
  options.file = files.front();
  return options;
}

// The view is of a string literal and stays valid for the whole run. Backslashes are escaped for
// C++: four in the source print as two.
std::string_view HelpText() {
  return "quolvex converts one compiled scenario file of a visual-novel engine into\n"
         "the line-oriented text script of another adventure-game engine.\n"
         "\n"
         "usage: quolvex FILE\n"
         "       quolvex --list FILE\n"
         "       quolvex --help | -h\n"
         "       quolvex --version\n"
         "\n"
         "quolvex FILE writes the script beside FILE, in its folder, named after\n"
         "FILE's file name up to its first '.', followed by \".dat\": SEEN0001.TXT\n"
         "gives SEEN0001.dat. An existing script of that name is replaced.\n"
         "\n"
         "quolvex --list FILE converts FILE in memory, writes no file, and prints\n"
         "one row per decoded instruction, in file order:\n"
         "  OFFSET OUTPUT OP<tab>TEXT\n"
         "OFFSET is where the instruction starts in FILE (hexadecimal), OUTPUT the\n"
         "byte offset in the script at which its text begins (decimal, eight\n"
         "digits: the number a jump to it carries), OP its opcode (hexadecimal),\n"
         "and TEXT what it left in the script, '\\' written as \\\\ and each line\n"
         "feed as \\n; an instruction that left nothing has no tab and no TEXT.\n"
         "Standard output then holds the rows only; when FILE is damaged the rows\n"
         "end with the instruction that stopped the conversion, and the reason\n"
         "goes to standard error.\n"
         "\n"
         "'--' ends the options: quolvex -- --help converts a file named --help.\n"
         "\n"
         "Exit status: 0 converted; 1 rejected (a message on standard output and\n"
         "the reason on standard error, or a damaged FILE); 3 an internal limit or\n"
         "expectation failed (reported on standard error).\n";
}

// The literals are joined at compile time, so QUOLVEX_VERSION has to be a string literal itself.
std::string_view VersionText() { return "quolvex " QUOLVEX_VERSION "\n"; }

std::string_view UsageLine() { return "usage: quolvex FILE (quolvex --help for more)\n"; }

}  // namespace quolvex
