// The command line's grammar: options before the file, "--" ending them,
// and every other argument a file name.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quolvex/version.h"

namespace quolvex {
namespace {

TEST(Options, Grammar) {
  struct Case {
    std::vector<std::string> args;
    Command command;
    const char* file;
  } cases[] = {
      {{"scene.txt"}, Command::kConvert, "scene.txt"},
      {{"-scene.TXT"}, Command::kConvert, "-scene.TXT"},  // not an option
      {{"-"}, Command::kConvert, "-"},
      {{"--lis"}, Command::kConvert, "--lis"},
      {{"--list", "scene"}, Command::kList, "scene"},
      {{"--list", "-h"}, Command::kUsageError, ""},  // "-h" is an option here
      {{"--help"}, Command::kHelp, ""},
      {{"-h"}, Command::kHelp, ""},
      {{"--version"}, Command::kVersion, ""},
      {{"--", "--help"}, Command::kConvert, "--help"},
      {{"--", "--"}, Command::kConvert, "--"},
      {{"--list", "--", "--version"}, Command::kList, "--version"},
      {{}, Command::kUsageError, ""},
      {{"--"}, Command::kUsageError, ""},
      {{"--list"}, Command::kUsageError, ""},
      {{"a.txt", "b.txt"}, Command::kUsageError, ""},
      {{"scene.txt", "--list"}, Command::kUsageError, ""},  // options come first
      {{"--list", "--list", "scene.txt"}, Command::kUsageError, ""},
      {{"--list", "a.txt", "b.txt"}, Command::kUsageError, ""},
      {{"--help", "scene.txt"}, Command::kUsageError, ""},
      {{"--version", "--help"}, Command::kUsageError, ""},
      {{"--list", "--help"}, Command::kUsageError, ""},
      {{"--", "--help", "x"}, Command::kUsageError, ""},
      {{"--help", "--"}, Command::kUsageError, ""},
  };
  for (const Case& k : cases) {
    std::string joined;
    for (const std::string& arg : k.args) joined += "[" + arg + "]";
    const Options options = ParseOptions(k.args);
    EXPECT_EQ(options.command, k.command) << joined;
    EXPECT_EQ(options.file, k.file) << joined;
  }
}

TEST(Options, TextsNameTheCommandsAndTheVersion) {
  EXPECT_EQ(VersionText(), "quolvex " QUOLVEX_VERSION "\n");
  const std::string help(HelpText());
  for (const char* part : {"usage: quolvex FILE\n", "quolvex --list FILE", "--version", "-h",
                           ".dat", "Exit status: 0"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(UsageLine().rfind("usage: quolvex FILE", 0), 0u);
}

}  // namespace
}  // namespace quolvex
