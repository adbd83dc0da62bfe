// Every text that the program prints about a conversion, and its exit
// status, made from how the conversion ended.
#pragma once

#include <string>
#include <string_view>

#include "quolvex/convert.h"

namespace quolvex {

enum ExitStatus : int {
  kSuccess = 0,
  kRejected = 1,         // a message of the command line, or the error stop
  kAssertionFailed = 3,  // the assertion stop
};

// What a run prints on standard output before it converts.
std::string Banner(std::string_view inputName);
// What the error stop prints on standard output after the banner.
inline constexpr std::string_view kErrorLine = "Error\n";

// The reason for a stop on standard error, naming `inputName`; empty for a
// conversion that completed.
std::string StopReport(std::string_view inputName, const Outcome& outcome);
// Whether "Error\n" follows the banner: the error stop and out of memory.
bool PrintsErrorLine(const Outcome& outcome);
int ExitStatusOf(const Outcome& outcome);

}  // namespace quolvex
