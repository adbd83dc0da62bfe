/*
 * Parses the command line into Options and builds the help text, both from the one table kEntries.
 * ParseOptions goes through the arguments once: Recognize matches each against the table,
 * ValueRefusal checks its value, and the value is stored. Rules about options together are checked
 * after the loop, when all are known. A refusal does not throw: it comes back as an Options whose
 * `usage` holds the line to print. An option added to the table appears in the help and is
 * recognized, but its effect has to be written in ParseOptions.
 */
#include "cli/command/options.h"

#include <cstddef>
#include <optional>

#include "quolvex/version.h"

namespace quolvex {
namespace {

constexpr const char* kMoreHelp = " (quolvex --help for more)\n";

enum class Flag {
  kJobs,
  kOutputFolder,
  kNoPartial,
  kQuiet,
  kDryRun,
  kKeepUnchanged,
  kRecursive,
  kIglob,
  kOutputFile,
  kReport,
  kList,
  kHelp,
  kVersion,
  // Sizes the `given` array in ParseOptions, so it must stay last.
  kCount
};

struct Entry {
  Flag flag;
  OptionInfo info;
  bool repeatable = false;  // given as often as wanted, each value kept
  // The value is a number, which the short form takes joined on too (-j4).
  bool joinsNumber = false;
};

// The options, in the order --help lists them.
constexpr Entry kEntries[] = {
    {Flag::kJobs,
     {"--jobs", "-j", "N",
      "converts each FILE as quolvex FILE would, N at a time in one process (0: one per "
      "processor, at most 1024); prints what the single runs print, in the order of the "
      "FILEs, then a summary of the failures by reason; the exit status is the highest of "
      "theirs. Also -jN."},
     false,
     true},
    {Flag::kOutputFolder,
     {"--output-dir", "-d", "DIR",
      "writes each script into DIR (made when missing) instead of beside its FILE."}},
    {Flag::kNoPartial,
     {"--no-partial", "", "",
      "a FILE whose conversion stops keeps its previous script (or none) instead of the "
      "lines converted before the stop."}},
    {Flag::kQuiet,
     {"--quiet", "-q", "",
      "prints nothing for a FILE that converts and shows no progress line; a FILE that "
      "fails prints all its lines, and the summary stays."}},
    {Flag::kDryRun,
     {"--dry-run", "-n", "",
      "opens each FILE and says where its script would go, but converts nothing and writes "
      "no script."}},
    {Flag::kKeepUnchanged,
     {"--keep-unchanged", "", "",
      "an existing script that holds exactly the new one's bytes is left as it is (its "
      "times, mode and links too)."}},
    {Flag::kRecursive,
     {"--recursive", "-r", "",
      "each FILE that is a folder stands for the files in it and in its subfolders whose "
      "names match an --iglob PATTERN."}},
    {Flag::kIglob,
     {"--iglob", "", "PATTERN",
      "with -r, the names of the files to convert, '*' and '?' matching ignoring case, such "
      "as '*.TXT'; given again, a name that matches any of them is taken."},
     true},
    {Flag::kOutputFile,
     {"--output", "-o", "FILE",
      "writes the one FILE's script to this FILE ('-': to standard output) instead of "
      "beside it; not with -j, -d or -r."}},
    {Flag::kReport,
     {"--report", "", "FILE",
      "writes one JSON object a line into FILE for each FILE converted, in their order: "
      "how it ended, why, and what it left."}},
    {Flag::kList,
     {"--list", "", "",
      "quolvex --list FILE converts FILE, writes no file, and lists what each instruction "
      "became (below); no other option goes with it."}},
    {Flag::kHelp, {"--help", "-h", "", "prints this text; on Windows also /?."}},
    {Flag::kVersion, {"--version", "-V", "", "prints the version."}},
};

// Digits only: an empty text, a sign or a space makes it no number.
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
    // The limit is tested after each digit, so a long row of digits is refused before `value` can
    // overflow. With a limit of 1024, "1025" runs through 1, 10 and 102 and is refused at 1025;
    // "0004" gives 4.
    value = value * 10 + (ch - '0');
    if (value > kMostJobs) return std::nullopt;
  }
  return static_cast<int>(value);
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && text.substr(0, start.size()) == start;
}

// An argument read as an option: which, and its value when joined on.
struct Recognized {
  // Points into kEntries, which lives as long as the program.
  const Entry* entry;
  // The value is the next argument, which the caller has to consume.
  bool takesNext;
  std::optional<std::string> joined;
};

#ifdef _WIN32
const Entry& EntryOf(Flag flag) {
  for (const Entry& entry : kEntries) {
    if (entry.flag == flag) return entry;
  }
  return kEntries[0];
}
#endif

std::optional<Recognized> Recognize(std::string_view arg) {
#ifdef _WIN32
  // Tested before the check for '-', which would turn it away.
  if (arg == "/?") return Recognized{&EntryOf(Flag::kHelp), false, std::nullopt};
#endif
  if (!StartsWith(arg, "-")) return std::nullopt;  // every option's name begins with '-'
  for (const Entry& entry : kEntries) {
    const OptionInfo& info = entry.info;
    const bool valued = !info.value.empty();
    // The whole argument is a name here, so an option that takes a value finds it in the next
    // argument.
    if (arg == info.longName || (!info.shortName.empty() && arg == info.shortName)) {
      return Recognized{&entry, valued, std::nullopt};
    }
    if (!valued) continue;
    // --name=VALUE, and -jVALUE for a number; a number is joined on only
    // as a number: "-j2.txt" is no option.
    if (StartsWith(arg, info.longName) && StartsWith(arg.substr(info.longName.size()), "=")) {
      const std::string_view value = arg.substr(info.longName.size() + 1);
      // "--jobs=abc" therefore matches nothing and is refused as an unknown option, while "--jobs
      // abc" is recognized and refused for its value.
      if (!entry.joinsNumber || IsNumber(value)) {
        return Recognized{&entry, false, std::string(value)};
      }
    }
    // "-j4" gives the value "4". A bare "-j" was already taken by the exact match above.
    if (entry.joinsNumber && !info.shortName.empty() && StartsWith(arg, info.shortName)) {
      const std::string_view value = arg.substr(info.shortName.size());
      if (IsNumber(value)) return Recognized{&entry, false, std::string(value)};
    }
  }
  return std::nullopt;
}

Options Refused(std::string reason) {
  Options options;
  options.usage = "quolvex: " + std::move(reason) + kMoreHelp;
  return options;
}

// A refusal whose line is exactly `line`.
Options RefusedWith(std::string line) {
  Options options;
  options.usage = std::move(line);
  return options;
}

// The reason an option's value is refused, or empty when it is taken.
std::string ValueRefusal(Flag flag, const std::string& shown, const std::string& value) {
  // Options without a value reach the default and are taken. "-" is a valid value for -o, where it
  // means standard output, but not for --report.
  switch (flag) {
    case Flag::kJobs:
      if (Jobs(value)) return std::string();
      return "'" + shown + "': the number of jobs is 0 (one per processor) to " +
             std::to_string(kMostJobs) + ", not '" + value + "'";
    case Flag::kOutputFolder:
      return value.empty() ? "'" + shown + "' needs a folder" : std::string();
    case Flag::kIglob:
      return value.empty() ? "'" + shown + "' needs a pattern" : std::string();
    case Flag::kOutputFile:
      return value.empty() ? "'" + shown + "' needs a file name" : std::string();
    case Flag::kReport:
      if (value.empty()) return "'" + shown + "' needs a file name";
      if (value == "-") {
        return "'" + shown +
               " -' would mix the report into the messages on standard output: name a file";
      }
      return std::string();
    default:
      return std::string();
  }
}

// The reason the options given do not go together, or empty.
std::string CombinationRefusal(const Options& options) {
  if (!options.outputFile.empty()) {
    // When several of them clash with -o, the message names only the first in this order.
    const char* other = options.batch()                 ? "-j"
                        : !options.outputFolder.empty() ? "-d"
                        : options.recursive             ? "-r"
                                                        : nullptr;
    if (other != nullptr) return std::string("-o names one FILE's output: not with ") + other;
    if (options.files.size() > 1) return "-o names one FILE's output, not that of several";
    if (options.dryRun && options.outputFile == "-") {
      return "-n writes nothing, and '-o -' names standard output for the script: leave out "
             "one of them";
    }
  }
  if (!options.iglobs.empty() && !options.recursive) {
    return "--iglob chooses among the files of the folders that -r walks: give -r too";
  }
  return std::string();
}

}  // namespace

const std::vector<OptionInfo>& OptionTable() {
  // Built at the first call and kept, so the returned reference stays valid for the rest of the
  // program.
  static const std::vector<OptionInfo> table = [] {
    std::vector<OptionInfo> infos;
    for (const Entry& entry : kEntries) infos.push_back(entry.info);
    return infos;
  }();
  return table;
}

Options ParseOptions(const std::vector<std::string>& args, const NameStyle& names) {
  // One argument that is no option is a file, whatever it begins with.
  const bool single = args.size() == 1;
  Options options;
  // Indexed by Flag and not by spelling, so "-j 2 --jobs=3" counts as the same option given twice.
  bool given[static_cast<std::size_t>(Flag::kCount)] = {};
  int optionCount = 0;
  bool optionsEnded = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // The argument as a message shows it, made only for a message.
    const auto shown = [&arg, &names] { return ShownName(arg, names); };
    if (optionsEnded) {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<Recognized> option = Recognize(arg);
    // An only argument such as "--output-dir=" has an empty joined value; it is then taken as the
    // name of a file instead of an option that lacks its value.
    if (option && single && option->joined && option->joined->empty()) option.reset();
    if (!option) {
      // A lone "-" is one character long and goes on as a file name.
      if (!single && arg.size() > 1 && arg[0] == '-') {
        return RefusedWith("quolvex: unknown option '" + shown() +
                           "' (quolvex --help lists the options)\n");
      }
      options.files.push_back(arg);
      continue;
    }
    // Only arguments before "--" get here; after it, even "-q" was added to the files above.
    if (!options.files.empty()) return Refused("'" + shown() + "': options come before the files");
    const Entry& entry = *option->entry;
    bool& seen = given[static_cast<std::size_t>(entry.flag)];
    if (seen && !entry.repeatable) return Refused("'" + shown() + "' is given twice");
    seen = true;
    ++optionCount;
    std::string value = option->joined.value_or(std::string());
    if (option->takesNext) {
      if (k + 1 == args.size()) return Refused("'" + shown() + "' needs a value");
      // The next argument is taken whatever it begins with: "-d -q" names a folder "-q". `arg` was
      // bound before the step, so shown() still gives the option and not its value.
      value = args[++k];
    }
    const std::string refusal = ValueRefusal(entry.flag, shown(), ShownName(value, names));
    if (!refusal.empty()) return Refused(refusal);
    switch (entry.flag) {
      case Flag::kJobs:
        options.jobs = *Jobs(value);
        break;
      case Flag::kOutputFolder:
        options.outputFolder = value;
        break;
      case Flag::kIglob:
        options.iglobs.push_back(value);
        break;
      case Flag::kOutputFile:
        options.outputFile = value;
        break;
      case Flag::kReport:
        options.reportFile = value;
        break;
      // An option without a value leaves its mark in `given` alone, which is read after the loop.
      default:
        break;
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
  options.quiet = has(Flag::kQuiet);
  options.dryRun = has(Flag::kDryRun);
  options.keepUnchanged = has(Flag::kKeepUnchanged);
  options.recursive = has(Flag::kRecursive);
  options.optionsEnded = optionsEnded;
  if (has(Flag::kList)) {
    // --list is itself counted, so more than 1 means that another option came with it. This stands
    // before the rules for -r and -o, so "--list -r FILE" gets this message and not the one about
    // --iglob.
    if (optionCount > 1) return Refused("--list writes no file and takes no other option");
    if (options.files.size() != 1) return Refused("--list takes one FILE");
    options.command = Command::kList;
    return options;
  }
  if (options.recursive && options.iglobs.empty()) {
    return RefusedWith("quolvex: -r needs --iglob PATTERN, for example --iglob '*.TXT'\n");
  }
  const std::string refusal = CombinationRefusal(options);
  if (!refusal.empty()) return Refused(refusal);
  // Options without a file: with -j the message says what is missing, otherwise the plain usage
  // line is given.
  if (options.files.empty()) {
    if (options.batch()) return Refused("-j needs at least one FILE");
    options.usage = std::string(UsageLine());
    return options;
  }
  // -r runs the files it finds as a run of many files, from one FOLDER or
  // several.
  if (options.files.size() > 1 && !options.batch() && !options.recursive) {
    options.usage =
        "usage: quolvex FILE; to convert several files in one run: quolvex -j N FILE...";
    options.usage += kMoreHelp;
    return options;
  }
  // Set only once every check has passed; each refusal above returns before it.
  options.command = Command::kConvert;
  return options;
}

namespace {

constexpr std::size_t kHelpIndent = 22;
constexpr std::size_t kHelpWidth = 79;

// "  -j N, --jobs N", then the help wrapped into the column at kHelpIndent.
std::string OptionHelp(const OptionInfo& info) {
  std::string spelled;
  // Adds one spelling with its value, so that both forms show it: "-j N, --jobs N". An option
  // without a short name passes an empty one, which is skipped.
  const auto add = [&](std::string_view name) {
    if (name.empty()) return;
    if (!spelled.empty()) spelled += ", ";
    spelled.append(name);
    if (!info.value.empty()) spelled.append(" ").append(info.value);
  };
  add(info.shortName);
  add(info.longName);
  std::string text = "  " + spelled;
  std::size_t column = text.size();
  // At least two spaces must separate the spelling from the help. "  -j N, --jobs N" is 16 columns
  // wide and leaves room, since 18 is not over 22; "  -d DIR, --output-dir DIR" is 26 wide, so its
  // help starts on a new line.
  if (column + 2 > kHelpIndent) {
    text += "\n";
    column = 0;
  }
  // `column` is at most kHelpIndent - 2 here, or 0 after the line break, so the unsigned
  // subtraction cannot wrap.
  text.append(kHelpIndent - column, ' ');
  column = kHelpIndent;
  std::string_view rest = info.help;
  while (!rest.empty()) {
    // For the last word `space` is npos: substr then takes all that is left, and `rest` becomes
    // empty, which ends the loop.
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    // The 1 is the space before the word, so a line may fill column 79 but not pass it. The first
    // word of a line is never moved down: a word wider than the column stands whole on its own
    // line instead of looping.
    if (column > kHelpIndent && column + 1 + word.size() > kHelpWidth) {
      text += "\n" + std::string(kHelpIndent, ' ');
      column = kHelpIndent;
    } else if (column > kHelpIndent) {
      text += ' ';
      ++column;
    }
    text.append(word);
    column += word.size();
  }
  return text + "\n";
}

std::string BuildHelp() {
  std::string help =
      "quolvex converts compiled scenario files of a visual-novel engine into\n"
      "the line-oriented text script of another adventure-game engine.\n"
      "\n"
      "usage: quolvex -j N [OPTION]... FILE...\n"
      "       quolvex [OPTION]... FILE\n"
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
      "Options (a value is also written joined on: --jobs=N, --output-dir=DIR):\n";
  // The options come from the table that Recognize searches, in its order; the text before and
  // after them is written by hand and must be kept in step with the parser.
  for (const Entry& entry : kEntries) help += OptionHelp(entry.info);
  help +=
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
      "Before it, an argument that begins with '-' and is no option is refused\n"
      "when there are two arguments or more (write ./-scene.TXT).\n"
      "\n"
      "Exit status: 0 converted; 1 rejected (a message on standard output and\n"
      "the reason on standard error, or a damaged FILE); 3 an internal limit or\n"
      "expectation failed (reported on standard error).\n";
  return help;
}

}  // namespace

std::string_view HelpText() {
  // The returned view points into this string, which must be static to outlive the call.
  static const std::string help = BuildHelp();
  return help;
}

// Joined by the compiler from adjacent literals, so QUOLVEX_VERSION has to be a string literal.
std::string_view VersionText() { return "quolvex " QUOLVEX_VERSION "\n"; }

std::string_view UsageLine() { return "usage: quolvex FILE (quolvex --help for more)\n"; }

}  // namespace quolvex
