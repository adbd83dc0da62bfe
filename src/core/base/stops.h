// The two ways a conversion ends early. Both unwind to the conversion
// driver, which keeps the committed output and reports; nothing below it
// calls exit.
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

// Malformed scenario data: prints "Error\n", exit status 1.
struct ErrorStop {
  std::string reason;
};

// A broken table capacity or expectation: reported on standard error with
// the expression text and the line of the check, exit status 3.
struct AssertionStop {
  const char* expression;
  int line;
  bool inFixUp = false;         // raised by the fix-up pass, not while decoding
  std::int32_t jumpTarget = 0;  // in the fix-up pass: the target it could not patch
};

// The error stop, with the reason formatted as by printf.
[[noreturn]] void Fail(const char* format, ...) QUOLVEX_PRINTF_FORMAT(1, 2);
[[noreturn]] void Assertion(const char* expression, int line);
// The assertion stop of the fix-up pass, at the jump to `jumpTarget`.
[[noreturn]] void FixUpAssertion(const char* expression, int line, std::int32_t jumpTarget);

}  // namespace quolvex

// Always compiled in, whatever NDEBUG says. `expression` is the text that
// the report prints.
#define QUOLVEX_ASSERT(condition, expression)                     \
  do {                                                            \
    if (!(condition)) ::quolvex::Assertion(expression, __LINE__); \
  } while (false)

// The same check in the fix-up pass, naming the jump target being patched.
#define QUOLVEX_ASSERT_FIXUP(condition, expression, jumpTarget)                    \
  do {                                                                             \
    if (!(condition)) ::quolvex::FixUpAssertion(expression, __LINE__, jumpTarget); \
  } while (false)
