// The command line's grammar: options before the files, "--" ending them,
// every option from one table, an argument that looks like an option and
// is none refused with two arguments or more (a file name when it is the
// only one), and the options that do not go together.
#include "cli/command/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "quolvex/version.h"

namespace quolvex {
namespace {

// Brackets keep an empty argument and one with spaces visible in a failure message: {"-d", "",
// "a.txt"} becomes "[-d][][a.txt]". An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& arg : args) joined += "[" + arg + "]";
  return joined;
}

// Every field that parsing fills, in one line, so that a case compares all
// of them.
std::string Fields(const Options& o) {
  // The command is printed as its enumerator's number, so a mismatch shows two numbers. The usage
  // text is left out: the kUsageError row in Grammar checks the fields alone, and
  // RefusalsGiveTheirReason checks the wording.
  std::string text = "command " + std::to_string(static_cast<int>(o.command)) + " files";
  // Files keep their order, so {"a", "b"} and {"b", "a"} give different lines.
  for (const std::string& file : o.files) text += " [" + file + "]";
  // These fields are printed even when empty, with brackets around the strings, so a value that
  // lands in the wrong field changes the line: "-d x" read as "-o x" would move x from one pair of
  // brackets to another.
  text += " jobs " + std::to_string(o.jobs) + " d [" + o.outputFolder + "] o [" + o.outputFile +
          "] report [" + o.reportFile + "] iglobs";
  for (const std::string& glob : o.iglobs) text += " [" + glob + "]";
  // Each flag is paired with the label it prints. A flag added to Options needs a row here too, or
  // the grammar cases cannot notice a difference in it.
  const std::pair<const char*, bool> flags[] = {{"no-partial", o.keepPreviousOnStop},
                                                {"ended", o.optionsEnded},
                                                {"q", o.quiet},
                                                {"n", o.dryRun},
                                                {"keep", o.keepUnchanged},
                                                {"r", o.recursive}};
  // A flag that is off adds nothing. The order is that of the array, not of the command line, so
  // quiet and dryRun together always read " q n".
  for (const auto& [name, on] : flags) {
    if (on) text += std::string(" ") + name;
  }
  return text;
}

// Each case states just what differs from a default Options. A field that the case does not set is
// still compared, so an option that also changed some other printed field would fail its case.
TEST(Options, Grammar) {
  using Set = std::function<void(Options&)>;
  // For the cases where parsing should leave everything but the command and the files at its
  // default.
  const Set none = [](Options&) {};
  struct Case {
    // The program's own name is not among them: the first element is already an option or a file.
    std::vector<std::string> args;
    Command command;
    std::vector<std::string> files;
    Set set;  // the fields besides the command and the files
  } cases[] = {
      // One argument that is no option is a file, whatever it begins with.
      {{"scene.txt"}, Command::kConvert, {"scene.txt"}, none},
      {{"-scene.TXT"}, Command::kConvert, {"-scene.TXT"}, none},
      {{"--no-partail"}, Command::kConvert, {"--no-partail"}, none},
      {{"-"}, Command::kConvert, {"-"}, none},
      {{"-j2.txt"}, Command::kConvert, {"-j2.txt"}, none},  // no number joined on
      {{"--jobs=x.txt"}, Command::kConvert, {"--jobs=x.txt"}, none},
      {{"--output-dir="}, Command::kConvert, {"--output-dir="}, none},
      {{"-qn"}, Command::kConvert, {"-qn"}, none},  // short options do not cluster
      // "-" alone is a file among others too; "--" ends the options.
      {{"-j", "2", "-", "a"}, Command::kConvert, {"-", "a"}, [](Options& o) { o.jobs = 2; }},
      {{"--", "--help"}, Command::kConvert, {"--help"}, [](Options& o) { o.optionsEnded = true; }},
      {{"--", "--"}, Command::kConvert, {"--"}, [](Options& o) { o.optionsEnded = true; }},
      {{"-q", "--", "-x", "--no-partail"},
       Command::kUsageError,  // two files without -j
       {"-x", "--no-partail"},
       [](Options& o) { o.quiet = true, o.optionsEnded = true; }},
      {{"-j", "2", "--", "-j", "-d"},
       Command::kConvert,
       {"-j", "-d"},
       [](Options& o) { o.jobs = 2, o.optionsEnded = true; }},
      {{"-j", "2", "a", "--", "-b"},
       Command::kConvert,
       {"a", "-b"},
       [](Options& o) { o.jobs = 2, o.optionsEnded = true; }},
      {{"--list", "scene"}, Command::kList, {"scene"}, none},
      {{"--list", "--", "--version"},
       Command::kList,
       {"--version"},
       [](Options& o) { o.optionsEnded = true; }},
      {{"--help"}, Command::kHelp, {}, none},
      {{"-h"}, Command::kHelp, {}, none},
      {{"--version"}, Command::kVersion, {}, none},
      {{"-V"}, Command::kVersion, {}, none},
      // Each option, in each of its spellings.
      {{"-j", "4", "a", "b"}, Command::kConvert, {"a", "b"}, [](Options& o) { o.jobs = 4; }},
      {{"-j4", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.jobs = 4; }},
      {{"--jobs", "0", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.jobs = 0; }},
      {{"--jobs=1024", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.jobs = 1024; }},
      {{"-j", "007", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.jobs = 7; }},
      {{"-d", "out", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.outputFolder = "out"; }},
      {{"--output-dir", "o", "a"},
       Command::kConvert,
       {"a"},
       [](Options& o) { o.outputFolder = "o"; }},
      {{"--output-dir=o d", "a"},
       Command::kConvert,
       {"a"},
       [](Options& o) { o.outputFolder = "o d"; }},
      {{"-d", "-j", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.outputFolder = "-j"; }},
      {{"--no-partial", "a"},
       Command::kConvert,
       {"a"},
       [](Options& o) { o.keepPreviousOnStop = true; }},
      {{"-q", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.quiet = true; }},
      {{"--quiet", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.quiet = true; }},
      {{"-n", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.dryRun = true; }},
      {{"--dry-run", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.dryRun = true; }},
      {{"--keep-unchanged", "a"},
       Command::kConvert,
       {"a"},
       [](Options& o) { o.keepUnchanged = true; }},
      {{"-r", "--iglob", "*.TXT", "game"},
       Command::kConvert,
       {"game"},
       [](Options& o) { o.recursive = true, o.iglobs = {"*.TXT"}; }},
      // -r over several FOLDERs needs no -j: it runs one file at a time.
      {{"-r", "--iglob", "*.TXT", "disc1", "disc2"},
       Command::kConvert,
       {"disc1", "disc2"},
       [](Options& o) { o.recursive = true, o.iglobs = {"*.TXT"}; }},
      {{"--recursive", "--iglob=*.txt", "--iglob", "seen*", "-j0", "a", "b"},
       Command::kConvert,
       {"a", "b"},
       [](Options& o) {
         // The patterns are expected in the order given, from both spellings, "--iglob=X" and
         // "--iglob X". Unlike --jobs or --quiet, --iglob may be repeated: each use adds a pattern
         // instead of being refused as given twice.
         o.recursive = true, o.iglobs = {"*.txt", "seen*"}, o.jobs = 0;
       }},
      {{"-o", "out.dat", "a"},
       Command::kConvert,
       {"a"},
       [](Options& o) { o.outputFile = "out.dat"; }},
      {{"--output", "-", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.outputFile = "-"; }},
      {{"--output=x", "a"}, Command::kConvert, {"a"}, [](Options& o) { o.outputFile = "x"; }},
      {{"--report", "r.json", "a"},
       Command::kConvert,
       {"a"},
       [](Options& o) { o.reportFile = "r.json"; }},
      {{"--report=r", "-j1", "a"},
       Command::kConvert,
       {"a"},
       [](Options& o) { o.reportFile = "r", o.jobs = 1; }},
      {{"-n", "-o", "x.dat", "--report", "r", "a"},
       Command::kConvert,
       {"a"},
       [](Options& o) { o.dryRun = true, o.outputFile = "x.dat", o.reportFile = "r"; }},
  };
  for (const Case& k : cases) {
    // A fresh object for each case, so that nothing set for one case carries over to the next and
    // the defaults come from Options itself.
    Options expected;
    expected.command = k.command;
    expected.files = k.files;
    k.set(expected);
    // Comparing the two lines instead of field after field makes one failure show all the printed
    // fields side by side, with the arguments that led to them.
    EXPECT_EQ(Fields(ParseOptions(k.args)), Fields(expected)) << Joined(k.args);
  }
}

// Each refusal says why, on the line after "err argc".
TEST(Options, RefusalsGiveTheirReason) {
  // The tail that the refusals of an unknown option share. It starts with the quote that closes
  // the name, so the cases leave their own quote open. It has to be a std::string: the cases
  // append it to a literal with +, which two literals do not allow.
  const std::string unknown = "' (quolvex --help lists the options)\n";
  // Some cases combine two faults and so fix which one is reported. {"--lsit", "--help"} must name
  // the unknown option, not say that --help stands alone, and {"-r", "-j", "2", "a", "b"} must ask
  // for --iglob.
  struct Case {
    std::vector<std::string> args;
    std::string reason;  // the whole line, or a part of it that ends in "..."
  } cases[] = {
      {{}, "usage: quolvex FILE (quolvex --help for more)\n"},
      {{"--"}, "usage: quolvex FILE (quolvex --help for more)\n"},
      {{"-q"}, "usage: quolvex FILE (quolvex --help for more)\n"},
      {{"a.txt", "b.txt"},
       "usage: quolvex FILE; to convert several files in one run: "
       "quolvex -j N FILE... (quolvex --help for more)\n"},
      {{"-d", "out", "a.txt", "b.txt"}, "quolvex -j N FILE..."},
      // With two arguments, whatever begins with '-' before "--" is an
      // option or refused, whether or not a file has its name.
      {{"--no-partail", "a.txt"}, "quolvex: unknown option '--no-partail" + unknown},
      {{"a.txt", "--no-partail"}, "quolvex: unknown option '--no-partail" + unknown},
      {{"-j", "2", "a", "-x.txt"}, "quolvex: unknown option '-x.txt" + unknown},
      {{"-j2.txt", "a"}, "quolvex: unknown option '-j2.txt" + unknown},
      {{"-qn", "a"}, "quolvex: unknown option '-qn" + unknown},
      {{"--Quiet", "a"}, "quolvex: unknown option '--Quiet" + unknown},
      {{"--dry_run", "a"}, "quolvex: unknown option '--dry_run" + unknown},
      {{"--jobs=x", "a"}, "quolvex: unknown option '--jobs=x" + unknown},
      {{"--report", "r", "--lsit", "a"}, "quolvex: unknown option '--lsit" + unknown},
      {{"--lsit", "--help"}, "quolvex: unknown option '--lsit" + unknown},
      {{"--output-dir=", "a"},
       "quolvex: '--output-dir=' needs a folder (quolvex --help for more)\n"},
      {{"scene.txt", "--list"}, "'--list': options come before the files..."},
      {{"-j", "2", "a", "-j", "3"}, "options come before the files..."},
      {{"--list", "--list", "scene.txt"}, "quolvex: '--list' is given twice..."},
      {{"-j1", "--jobs", "2", "a"}, "'--jobs' is given twice..."},
      {{"-q", "--quiet", "a"}, "'--quiet' is given twice..."},
      {{"-o", "x", "-o", "y", "a"}, "'-o' is given twice..."},
      {{"--report", "x", "--report=y", "a"}, "'--report=y' is given twice..."},
      {{"--list"}, "--list takes one FILE..."},
      {{"--list", "a.txt", "b.txt"}, "--list takes one FILE..."},
      {{"--list", "-j", "2", "a"}, "--list writes no file and takes no other option..."},
      {{"--list", "-q", "a"}, "--list writes no file..."},
      {{"--list", "--report", "r", "a"}, "--list writes no file..."},
      {{"--list", "-o", "-", "a"}, "--list writes no file..."},
      {{"--help", "scene.txt"}, "quolvex: --help and --version stand alone..."},
      {{"--version", "--help"}, "stand alone..."},
      {{"--list", "--help"}, "stand alone..."},
      {{"--help", "--"}, "stand alone..."},
      {{"-q", "-V"}, "stand alone..."},
      {{"-j", "4"}, "quolvex: -j needs at least one FILE (quolvex --help for more)\n"},
      // A value missing at the end, for every option that takes one.
      {{"-j"}, "quolvex: '-j' needs a value (quolvex --help for more)\n"},
      {{"-q", "--jobs"}, "quolvex: '--jobs' needs a value..."},
      {{"-d"}, "'-d' needs a value..."},
      {{"a", "--output-dir"}, "'--output-dir': options come before the files..."},
      {{"-q", "--iglob"}, "'--iglob' needs a value..."},
      {{"-o"}, "'-o' needs a value..."},
      {{"-q", "--output"}, "'--output' needs a value..."},
      {{"-q", "--report"}, "'--report' needs a value..."},
      {{"-d", "", "a.txt"}, "'-d' needs a folder..."},
      {{"--iglob=", "-r", "a"}, "'--iglob=' needs a pattern..."},
      {{"-o", "", "a"}, "'-o' needs a file name..."},
      {{"--report", "", "a"}, "'--report' needs a file name..."},
      {{"--report", "-", "a"},
       "'--report -' would mix the report into the messages on standard "
       "output: name a file..."},
      {{"-j", "1025", "a"},
       "quolvex: '-j': the number of jobs is 0 (one per processor) to 1024, not "
       "'1025' (quolvex --help for more)\n"},
      {{"-j", "-1", "a"}, "0 (one per processor) to 1024..."},
      {{"-j", "two", "a"}, "not 'two'..."},
      {{"--jobs=99999999999999999999", "a"}, "to 1024..."},
      {{"-j", "", "a"}, "to 1024..."},
      // Options that do not go together.
      {{"-r", "game"}, "quolvex: -r needs --iglob PATTERN, for example --iglob '*.TXT'\n"},
      {{"-r", "-j", "2", "a", "b"},
       "quolvex: -r needs --iglob PATTERN, for example --iglob '*.TXT'\n"},
      {{"--iglob", "*.TXT", "game"},
       "quolvex: --iglob chooses among the files of the folders that "
       "-r walks: give -r too (quolvex --help for more)\n"},
      {{"-o", "x", "-j", "2", "a"}, "quolvex: -o names one FILE's output: not with -j..."},
      {{"-j1", "-o", "x", "a"}, "-o names one FILE's output: not with -j..."},
      {{"-o", "x", "-d", "out", "a"}, "-o names one FILE's output: not with -d..."},
      {{"-o", "x", "-r", "--iglob", "*", "a"}, "-o names one FILE's output: not with -r..."},
      {{"-o", "x", "a", "b"}, "quolvex: -o names one FILE's output, not that of several..."},
      {{"-n", "-o", "-", "a"},
       "-n writes nothing, and '-o -' names standard output for the "
       "script: leave out one of them..."},
  };
  for (const Case& k : cases) {
    // Parsed without a NameStyle, so the quoted names are expected exactly as they were given.
    const Options options = ParseOptions(k.args);
    // This check does not end the case when it fails, so the message is still compared and both
    // differences show in one run.
    EXPECT_EQ(options.command, Command::kUsageError) << Joined(k.args);
    const std::string& reason = k.reason;
    // The length is tested first because size() - 3 would wrap around for a shorter string and
    // compare would then throw. Dots that belong to the message count as the mark too: "quolvex -j
    // N FILE..." is looked up as "quolvex -j N FILE".
    if (reason.size() > 3 && reason.compare(reason.size() - 3, 3, "...") == 0) {
      const std::string part = reason.substr(0, reason.size() - 3);
      // The part may stand anywhere in the message, so "not 'two'..." matches although the text
      // before it is not spelled out.
      EXPECT_NE(options.usage.find(part), std::string::npos)
          << Joined(k.args) << ": " << options.usage;
      // A partial match says nothing about how the message ends, so the closing line feed is
      // checked on its own. The exact comparison below already covers it.
      EXPECT_EQ(options.usage.back(), '\n') << Joined(k.args);
    } else {
      EXPECT_EQ(options.usage, reason) << Joined(k.args);
    }
  }
}

// The names that a refusal quotes are shown as standard error shows them.
TEST(Options, RefusalsShowTheNamesForTheTerminal) {
  NameStyle terminal;
  terminal.escaped = true;
  // The name holds a real escape byte, which starts the terminal sequence that clears the screen.
  // The second argument is needed: alone, "--x..." would be taken as a file name and nothing would
  // be refused.
  const std::vector<std::string> args = {"--x\x1b[2J", "a"};
  // With the escaped style the one byte 0x1b comes out as four printable characters, a backslash
  // and "x1b", and the rest of the name is unchanged.
  EXPECT_EQ(ParseOptions(args, terminal).usage,
            "quolvex: unknown option '--x\\x1b[2J' (quolvex --help lists the options)\n");
  // With the default style the byte itself stays in the message.
  EXPECT_EQ(ParseOptions(args).usage,
            "quolvex: unknown option '--x\x1b[2J' (quolvex --help lists the options)\n");
}

TEST(Options, HelpListsEveryOptionOfTheTable) {
  // QUOLVEX_VERSION must be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(VersionText(), "quolvex " QUOLVEX_VERSION "\n");
  const std::string help(HelpText());
  // The whole game's form comes first.
  EXPECT_EQ(help.find("usage: quolvex -j N [OPTION]... FILE..."), help.find("usage:"));
  // The set holds views, not copies, and is read again after the loop, so the table's names have
  // to outlive the loop.
  std::set<std::string_view> longNames;
  for (const OptionInfo& option : OptionTable()) {
    // insert reports false for a name that is already there, so two table entries with one long
    // name fail here.
    EXPECT_TRUE(longNames.insert(option.longName).second) << option.longName;
    // Builds the start of the option's help line from the table. A short name "-j", a long name
    // "--jobs" and a value "N" give "  -j N, --jobs N"; without a short name the long one follows
    // the indent directly.
    std::string spelled = "  ";
    if (!option.shortName.empty()) {
      spelled.append(option.shortName);
      if (!option.value.empty()) spelled.append(" ").append(option.value);
      spelled += ", ";
    }
    spelled.append(option.longName);
    if (!option.value.empty()) spelled.append(" ").append(option.value);
    // The line feed in front ties the match to the start of a line, so a mention of the option
    // inside another text does not count.
    const std::size_t at = help.find("\n" + spelled);
    // This must be an ASSERT: the next check computes an index from the position, which means
    // nothing when the search found none.
    ASSERT_NE(at, std::string::npos) << spelled;
    // at + 1 skips the line feed, so the index is that of the character right after the spelled
    // entry. A space or line end there rules out a longer word, such as "--quieter" for "--quiet".
    EXPECT_TRUE(help[at + 1 + spelled.size()] == ' ' || help[at + 1 + spelled.size()] == '\n')
        << spelled;
    // The option's first words follow it, as given in the table.
    const std::string_view start = option.help.substr(0, option.help.find(' ', 12));
    // The words searched for are cut at the first space from index 12 on, so they end on a whole
    // word; a text without such a space is taken whole.
    EXPECT_NE(help.find(start), std::string::npos) << option.longName;
  }
  // The loop above goes from the table to the help and would not miss an option that left the
  // table. This written list does.
  for (const char* option :
       {"--jobs", "--output-dir", "--no-partial", "--quiet", "--dry-run", "--keep-unchanged",
        "--recursive", "--iglob", "--output", "--report", "--list", "--help", "--version"}) {
    EXPECT_EQ(longNames.count(option), 1u) << option;
  }
  // Together with the names just checked, this rules out any further option. Adding one to the
  // table means extending the list and raising this number.
  EXPECT_EQ(longNames.size(), 13u);
  for (const char* part : {"quolvex FILE", "quolvex --list FILE", ".dat", "Exit status: 0"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Walks the help line by line. lineStart is the index of the current line's first character.
  std::size_t lineStart = 0;
  while (lineStart < help.size()) {
    const std::size_t end = help.find('\n', lineStart);
    // The length leaves out the line feed and counts bytes: a line of 79 passes, one of 80 fails.
    EXPECT_LE(end - lineStart, 79u) << help.substr(lineStart, end - lineStart);
    // Steps over the line feed. The walk relies on the help ending with one: after the last line,
    // end + 1 equals help.size() and the loop stops.
    lineStart = end + 1;
  }
  EXPECT_EQ(help.back(), '\n');
  // Searching backwards from position 0 can match at the very start alone, so this tests how the
  // line begins.
  EXPECT_EQ(UsageLine().rfind("usage: quolvex FILE", 0), 0u);
}

}  // namespace
}  // namespace quolvex
