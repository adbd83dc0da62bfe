// The texts that tell how a conversion ended: the banner, the error stop's
// line, and the reasons for a stop.
#pragma once

#include <string>
#include <string_view>

#include "quolvex/convert.h"

namespace quolvex {

// What a run prints on standard output before it converts.
std::string Banner(std::string_view inputName);
// What the error stop prints on standard output after the banner.
inline constexpr std::string_view kErrorLine = "Error\n";

// The reason for a stop on standard error, naming `inputName`; empty for a
// conversion that completed.
std::string StopReport(std::string_view inputName, const Outcome& outcome);
// Whether "Error\n" follows the banner: the error stop and out of memory.
bool PrintsErrorLine(const Outcome& outcome);

}  // namespace quolvex
