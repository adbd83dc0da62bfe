#include "cli/command/options.h"

#include <cstddef>
#include <optional>

#include "quolvex/version.h"

namespace quolvex {
namespace {

constexpr const char* kMoreHelp = " (quolvex --help for more)\n";

enum class Flag { kList, kHelp, kVersion, kJobs, kOutputFolder, kNoPartial, kCount };

// The options that stand alone, spelled as they are typed.
struct Spelling {
  std::string_view text;
  Flag flag;
};
constexpr Spelling kAlone[] = {
    {"--list", Flag::kList},       {"--help", Flag::kHelp}, {"-h", Flag::kHelp},
    {"--version", Flag::kVersion}, {"-V", Flag::kVersion},  {"--no-partial", Flag::kNoPartial},
#ifdef _WIN32
    {"/?", Flag::kHelp},
#endif
};
// The options whose value is the next argument.
constexpr Spelling kValued[] = {
    {"-j", Flag::kJobs},
    {"--jobs", Flag::kJobs},
    {"-d", Flag::kOutputFolder},
    {"--output-dir", Flag::kOutputFolder},
};
// The options whose value is joined on: a number for -j, anything for -d.
constexpr Spelling kJoined[] = {
    {"-j", Flag::kJobs},
    {"--jobs=", Flag::kJobs},
    {"--output-dir=", Flag::kOutputFolder},
};

bool IsNumber(std::string_view text) {
  if (text.empty()) return false;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// The number of jobs that `text` gives, or nothing when it is not 0 to
// kMostJobs.
std::optional<int> Jobs(std::string_view text) {
  if (!IsNumber(text)) return std::nullopt;
  long value = 0;
  for (const char ch : text) {
    value = value * 10 + (ch - '0');
    if (value > kMostJobs) return std::nullopt;
  }
  return static_cast<int>(value);
}

// An argument read as an option: which, and its value when joined on.
struct Recognized {
  Flag flag;
  bool takesNext;
  std::string value;
};

std::optional<Recognized> Recognize(std::string_view arg) {
  for (const Spelling& s : kAlone) {
    if (arg == s.text) return Recognized{s.flag, false, {}};
  }
  for (const Spelling& s : kValued) {
    if (arg == s.text) return Recognized{s.flag, true, {}};
  }
  for (const Spelling& s : kJoined) {
    if (arg.size() <= s.text.size() || arg.substr(0, s.text.size()) != s.text) continue;
    const std::string_view value = arg.substr(s.text.size());
    if (s.flag == Flag::kJobs && !IsNumber(value)) continue;
    return Recognized{s.flag, false, std::string(value)};
  }
  return std::nullopt;
}

Options Refused(std::string reason) {
  Options options;
  options.usage = "quolvex: " + std::move(reason) + kMoreHelp;
  return options;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  bool given[static_cast<std::size_t>(Flag::kCount)] = {};
  int optionCount = 0;
  bool optionsEnded = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    const std::optional<Recognized> option = optionsEnded ? std::nullopt : Recognize(arg);
    if (!option) {
      if (arg == "--" && !optionsEnded && options.files.empty()) {
        optionsEnded = true;
      } else {
        options.files.push_back(arg);
      }
      continue;
    }
    if (!options.files.empty()) return Refused("'" + arg + "': options come before the files");
    bool& seen = given[static_cast<std::size_t>(option->flag)];
    if (seen) return Refused("'" + arg + "' is given twice");
    seen = true;
    ++optionCount;
    std::string value = option->value;
    if (option->takesNext) {
      if (k + 1 == args.size()) return Refused("'" + arg + "' needs a value");
      value = args[++k];
    }
    if (option->flag == Flag::kJobs) {
      const std::optional<int> jobs = Jobs(value);
      if (!jobs) {
        std::string reason = "'" + arg + "': the number of jobs is 0 (one per processor) to ";
        reason.append(std::to_string(kMostJobs)).append(", not '").append(value).append("'");
        return Refused(reason);
      }
      options.jobs = *jobs;
    } else if (option->flag == Flag::kOutputFolder) {
      if (value.empty()) return Refused("'" + arg + "' needs a folder");
      options.outputFolder = value;
    }
  }
  const auto has = [&given](Flag flag) { return given[static_cast<std::size_t>(flag)]; };
  if (has(Flag::kHelp) || has(Flag::kVersion)) {
    // Alone, or it is a mistake; "--" is not allowed with them either.
    if (optionCount == 1 && options.files.empty() && !optionsEnded) {
      options.command = has(Flag::kHelp) ? Command::kHelp : Command::kVersion;
      return options;
    }
    return Refused("--help and --version stand alone");
  }
  options.keepPreviousOnStop = has(Flag::kNoPartial);
  options.optionsEnded = optionsEnded;
  if (has(Flag::kList)) {
    if (optionCount > 1) return Refused("--list writes no file and takes no other option");
    if (options.files.size() != 1) return Refused("--list takes one FILE");
    options.command = Command::kList;
    return options;
  }
  if (options.files.empty()) {
    if (options.batch()) return Refused("-j needs at least one FILE");
    options.usage = std::string(UsageLine());
    return options;
  }
  if (options.files.size() > 1 && !options.batch()) {
    options.usage =
        "usage: quolvex FILE; to convert several files in one run: quolvex -j N FILE...";
    options.usage += kMoreHelp;
    return options;
  }
  options.command = Command::kConvert;
  return options;
}

std::string_view HelpText() {
  return "quolvex converts compiled scenario files of a visual-novel engine into\n"
         "the line-oriented text script of another adventure-game engine.\n"
         "\n"
         "usage: quolvex -j N [-d DIR] [--no-partial] FILE...\n"
         "       quolvex [-d DIR] [--no-partial] FILE\n"
         "       quolvex --list FILE\n"
         "       quolvex --help | -h\n"
         "       quolvex --version | -V\n"
         "\n"
         "A whole game in one run, into a folder of its own:\n"
         "  quolvex -j 0 -d converted scenario/*.TXT\n"
         "\n"
         "quolvex FILE writes the script beside FILE, in its folder, named after\n"
         "FILE's file name up to its first '.', followed by \".dat\": SEEN0001.TXT\n"
         "gives SEEN0001.dat. An existing script of that name is replaced.\n"
         "\n"
         "  -j N, --jobs N    converts each FILE as quolvex FILE would, N at a time\n"
         "                    in one process (0: one per processor, at most 1024);\n"
         "                    prints what the single runs print, in the order of the\n"
         "                    FILEs, then a summary of the files that failed; the\n"
         "                    exit status is the highest of theirs. Also -jN, --jobs=N.\n"
         "  -d DIR, --output-dir DIR\n"
         "                    writes each script into DIR (made when missing) instead\n"
         "                    of beside its FILE. Also --output-dir=DIR.\n"
         "  --no-partial      a FILE whose conversion stops keeps its previous script\n"
         "                    (or none) instead of the lines converted before the stop.\n"
         "\n"
         "quolvex --list FILE converts FILE, writes no file, and prints one row per\n"
         "decoded instruction, in file order:\n"
         "  OFFSET OUTPUT OP<tab>TEXT\n"
         "OFFSET is where the instruction starts in FILE (hexadecimal), OUTPUT the\n"
         "byte offset in the script at which its text begins (decimal, eight\n"
         "digits: the number a jump to it carries), OP its opcode (hexadecimal),\n"
         "and TEXT what it left in the script: a two-byte character as it is, '\\'\n"
         "written \\\\, a line feed \\n and a lone lead byte \\xHH; an instruction that\n"
         "left nothing has no tab and no TEXT. Standard output then holds the rows\n"
         "only; when FILE is damaged the rows end with the instruction that stopped\n"
         "the conversion, and the reason goes to standard error.\n"
         "\n"
         "'--' ends the options: quolvex -- -scene.TXT converts a file named -scene.TXT.\n"
         "\n"
         "Exit status: 0 converted; 1 rejected (a message on standard output and\n"
         "the reason on standard error, or a damaged FILE); 3 an internal limit or\n"
         "expectation failed (reported on standard error).\n";
}

std::string_view VersionText() { return "quolvex " QUOLVEX_VERSION "\n"; }

std::string_view UsageLine() { return "usage: quolvex FILE (quolvex --help for more)\n"; }

}  // namespace quolvex
