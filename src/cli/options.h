// The command line's grammar:
//
//   quolvex FILE             convert FILE
//   quolvex --list FILE      list what each instruction of FILE became
//   quolvex --help | -h      the usage text
//   quolvex --version        the version
//
// Options come before the file; "--" ends them, so that "quolvex -- --help"
// converts a file named "--help". The first argument that is no option is
// the file, whatever it begins with ("-scene.TXT" too). "--help", "-h" and
// "--version" stand alone; anything else, such as no file, two files, or an
// option after the file, is a usage error ("err argc").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quolvex {

enum class Command { kConvert, kList, kHelp, kVersion, kUsageError };

struct Options {
  Command command = Command::kUsageError;
  std::string file;  // for kConvert and kList
};

// `args` are the arguments after the program's own path.
Options ParseOptions(const std::vector<std::string>& args);

// "quolvex --help": what the program does, how to call it, where the output
// goes, what the listing shows and the exit statuses.
std::string_view HelpText();
// "quolvex VERSION\n".
std::string_view VersionText();
// The line on standard error after "err argc".
std::string_view UsageLine();

}  // namespace quolvex
