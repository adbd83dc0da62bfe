// The two ways a conversion ends early. Both unwind to the conversion
// driver, which keeps the committed output and turns the stop into the
// Outcome; the core prints nothing and nothing below it calls exit.
#pragma once

#include <cstdint>
#include <string>

#if defined(__GNUC__) || defined(__clang__)
#define QUOLVEX_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define QUOLVEX_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

namespace quolvex {

// Malformed scenario data, with the reason (the program exits with status
// 1).
struct ErrorStop {
  std::string reason;
};

// A broken table capacity or expectation, with the expression text and the
// line of the check (the program exits with status 3).
struct AssertionStop {
  const char* expression;
  int line;
  bool inFixUp = false;         // raised by the fix-up pass, not while decoding
  std::int32_t jumpTarget = 0;  // in the fix-up pass: the target it could not patch
};

// Ends the conversion with an error stop, the reason formatted as by
// printf.
[[noreturn]] void StopWithError(const char* format, ...) QUOLVEX_PRINTF_FORMAT(1, 2);
// Ends the conversion with an assertion stop while decoding.
[[noreturn]] void StopWithAssertion(const char* expression, int line);
// Ends the conversion with an assertion stop of the fix-up pass, at the
// jump to `jumpTarget`.
[[noreturn]] void StopFixUpWithAssertion(const char* expression, int line, std::int32_t jumpTarget);

}  // namespace quolvex

// Always compiled in, whatever NDEBUG says. `expression` is the text that
// the report prints, and `line` the line number it gives: each check keeps
// the number its report has always shown, wherever the check moves in the
// source, so that the messages stay what scripts have seen.
#define QUOLVEX_ASSERT(condition, expression, line)                   \
  do {                                                                \
    if (!(condition)) ::quolvex::StopWithAssertion(expression, line); \
  } while (false)

// The same check in the fix-up pass, naming the jump target being patched.
#define QUOLVEX_ASSERT_FIXUP(condition, expression, line, jumpTarget)                  \
  do {                                                                                 \
    if (!(condition)) ::quolvex::StopFixUpWithAssertion(expression, line, jumpTarget); \
  } while (false)
