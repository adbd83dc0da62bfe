// The two ways a conversion ends early. Both unwind to ConvertScenario, which
// keeps the committed output and reports; nothing below it calls exit.
#pragma once

#include <string>

namespace quolvex {

// Malformed scenario data: prints "Error\n", exit status 1.
struct ErrorStop {
  std::string reason;
};

// A broken table capacity or expectation: reported on standard error with
// the expression text and the line of the check, exit status 3.
struct AssertionStop {
  const char* expression;
  int line;
};

[[noreturn]] void Error(std::string reason);
[[noreturn]] void Assertion(const char* expression, int line);

}  // namespace quolvex

// Always compiled in, whatever NDEBUG says.
#define QUOLVEX_ASSERT(condition, expression)                     \
  do {                                                            \
    if (!(condition)) ::quolvex::Assertion(expression, __LINE__); \
  } while (false)
