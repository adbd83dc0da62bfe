// The command line's grammar: options before the files, "--" ending them,
// only the exact option forms with a valid value read as options, and
// every other argument a file name.
#include "cli/command/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quolvex/version.h"

namespace quolvex {
namespace {

std::string Joined(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& arg : args) joined += "[" + arg + "]";
  return joined;
}

TEST(Options, Grammar) {
  using Files = std::vector<std::string>;
  struct Case {
    std::vector<std::string> args;
    Command command;
    Files files;
    int jobs;
    const char* folder;
    bool noPartial;
  } cases[] = {
      {{"scene.txt"}, Command::kConvert, {"scene.txt"}, -1, "", false},
      {{"-scene.TXT"}, Command::kConvert, {"-scene.TXT"}, -1, "", false},  // not an option
      {{"-"}, Command::kConvert, {"-"}, -1, "", false},
      {{"--lis"}, Command::kConvert, {"--lis"}, -1, "", false},
      {{"-j2.txt"}, Command::kConvert, {"-j2.txt"}, -1, "", false},  // no number joined on
      {{"--jobs=x.txt"}, Command::kConvert, {"--jobs=x.txt"}, -1, "", false},
      {{"--output-dir="}, Command::kConvert, {"--output-dir="}, -1, "", false},
      {{"--list", "scene"}, Command::kList, {"scene"}, -1, "", false},
      {{"--help"}, Command::kHelp, {}, -1, "", false},
      {{"-h"}, Command::kHelp, {}, -1, "", false},
      {{"--version"}, Command::kVersion, {}, -1, "", false},
      {{"-V"}, Command::kVersion, {}, -1, "", false},
      {{"--", "--help"}, Command::kConvert, {"--help"}, -1, "", false},
      {{"--", "--"}, Command::kConvert, {"--"}, -1, "", false},
      {{"--list", "--", "--version"}, Command::kList, {"--version"}, -1, "", false},
      {{"-j", "4", "a.txt", "b.txt"}, Command::kConvert, {"a.txt", "b.txt"}, 4, "", false},
      {{"-j4", "a.txt"}, Command::kConvert, {"a.txt"}, 4, "", false},
      {{"--jobs", "0", "a", "b"}, Command::kConvert, {"a", "b"}, 0, "", false},
      {{"--jobs=1024", "a"}, Command::kConvert, {"a"}, 1024, "", false},
      {{"-j", "007", "a"}, Command::kConvert, {"a"}, 7, "", false},
      {{"-j", "2", "--", "-j", "-d"}, Command::kConvert, {"-j", "-d"}, 2, "", false},
      {{"-j", "2", "a", "-x.txt"}, Command::kConvert, {"a", "-x.txt"}, 2, "", false},
      {{"-d", "out", "a.txt"}, Command::kConvert, {"a.txt"}, -1, "out", false},
      {{"--output-dir", "o", "-j1", "a", "b"}, Command::kConvert, {"a", "b"}, 1, "o", false},
      {{"--output-dir=o d", "a"}, Command::kConvert, {"a"}, -1, "o d", false},
      {{"--no-partial", "a"}, Command::kConvert, {"a"}, -1, "", true},
      {{"-d", "-j", "a"}, Command::kConvert, {"a"}, -1, "-j", false},  // the value is taken whole
  };
  for (const Case& k : cases) {
    const Options options = ParseOptions(k.args);
    EXPECT_EQ(options.command, k.command) << Joined(k.args);
    EXPECT_EQ(options.files, k.files) << Joined(k.args);
    EXPECT_EQ(options.jobs, k.jobs) << Joined(k.args);
    EXPECT_EQ(options.outputFolder, k.folder) << Joined(k.args);
    EXPECT_EQ(options.keepPreviousOnStop, k.noPartial) << Joined(k.args);
  }
}

// Each refusal says why, on the line after "err argc".
TEST(Options, RefusalsGiveTheirReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;  // a part of the usage line
  } cases[] = {
      {{}, "usage: quolvex FILE (quolvex --help for more)\n"},
      {{"--"}, "usage: quolvex FILE"},
      {{"--list"}, "--list takes one FILE"},
      {{"a.txt", "b.txt"}, "quolvex -j N FILE..."},
      {{"-d", "out", "a.txt", "b.txt"}, "quolvex -j N FILE..."},
      {{"--lsit", "a.txt"}, "quolvex -j N FILE..."},  // two files, the first mistyped
      {{"scene.txt", "--list"}, "options come before the files"},
      {{"-j", "2", "a", "-j", "3"}, "options come before the files"},
      {{"--list", "--list", "scene.txt"}, "given twice"},
      {{"-j1", "--jobs", "2", "a"}, "given twice"},
      {{"--list", "a.txt", "b.txt"}, "--list takes one FILE"},
      {{"--list", "-j", "2", "a"}, "--list writes no file"},
      {{"--list", "-d", "o", "a"}, "--list writes no file"},
      {{"--list", "--no-partial", "a"}, "--list writes no file"},
      {{"--help", "scene.txt"}, "stand alone"},
      {{"--version", "--help"}, "stand alone"},
      {{"--list", "--help"}, "stand alone"},
      {{"--help", "--"}, "stand alone"},
      {{"-j", "4"}, "-j needs at least one FILE"},
      {{"-j"}, "needs a value"},
      {{"-d"}, "needs a value"},
      {{"-d", ""}, "needs a folder"},
      {{"-j", "1025", "a"}, "0 (one per processor) to 1024"},
      {{"-j", "-1", "a"}, "0 (one per processor) to 1024"},
      {{"-j", "two", "a"}, "not 'two'"},
      {{"--jobs=99999999999999999999", "a"}, "to 1024"},
      {{"-j", "", "a"}, "to 1024"},
  };
  for (const Case& k : cases) {
    const Options options = ParseOptions(k.args);
    EXPECT_EQ(options.command, Command::kUsageError) << Joined(k.args);
    EXPECT_NE(options.usage.find(k.reason), std::string::npos)
        << Joined(k.args) << ": " << options.usage;
    EXPECT_EQ(options.usage.back(), '\n') << Joined(k.args);
  }
}

TEST(Options, TextsNameTheCommandsAndTheVersion) {
  EXPECT_EQ(VersionText(), "quolvex " QUOLVEX_VERSION "\n");
  const std::string help(HelpText());
  // The whole game's form comes first.
  EXPECT_EQ(help.find("usage: quolvex -j N [-d DIR]"), help.find("usage:"));
  for (const char* part : {"quolvex FILE", "quolvex --list FILE", "--version", "-V", "-h", "--jobs",
                           "--output-dir", "--no-partial", ".dat", "Exit status: 0"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(UsageLine().rfind("usage: quolvex FILE", 0), 0u);
}

}  // namespace
}  // namespace quolvex
