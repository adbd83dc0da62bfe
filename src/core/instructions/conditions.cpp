#include "core/instructions/conditions.h"

#include <cstdint>

#include "core/instructions/format_check.h"
#include "core/reader/operands.h"
#include "core/stops.h"

namespace quolvex {
namespace {

constexpr std::uint8_t kFirstComparison = 0x36;
constexpr std::uint8_t kLastComparison = 0x55;

// Comparison codes 0x36 to 0x55; each is followed by two value operands.
// A code without text still has its operands read.
constexpr const char* kComparisons[kLastComparison - kFirstComparison + 1] = {
    "!= b %d n %d ",  // 0x36
    "== b %d n %d ",  // 0x37
    "!= b %d b %d ",  // 0x38
    "== b %d b %d ",  // 0x39
    "!= v %d n %d ",  // 0x3a
    "== v %d n %d ",  // 0x3b
    nullptr,          // 0x3c
    nullptr,          // 0x3d
    nullptr,          // 0x3e
    nullptr,          // 0x3f
    nullptr,          // 0x40
    "& v %d n %d ",   // 0x41
    "& v %d n %d ",   // 0x42
    "^ v %d n %d ",   // 0x43
    "> v %d n %d ",   // 0x44
    "< v %d n %d ",   // 0x45
    ">= v %d n %d ",  // 0x46
    "<= v %d n %d ",  // 0x47
    "!= v %d v %d ",  // 0x48
    "== v %d v %d ",  // 0x49
    nullptr,          // 0x4a
    nullptr,          // 0x4b
    nullptr,          // 0x4c
    nullptr,          // 0x4d
    nullptr,          // 0x4e
    "& v %d v %d ",   // 0x4f
    "& v %d v %d ",   // 0x50
    "^ v %d v %d ",   // 0x51
    "> v %d v %d ",   // 0x52
    "< v %d v %d ",   // 0x53
    ">= v %d v %d ",  // 0x54
    "<= v %d v %d ",  // 0x55
};
static_assert(AllTake(kComparisons, 2), "every format takes two values");

}  // namespace

void DecodeConditions(Conversion& c) {
  int depth = 0;
  for (;;) {
    const std::uint8_t token = c.image.ReadByte();
    switch (token) {
      case '(':
        Append(c, "( ");
        ++depth;
        break;
      case ')':
        Append(c, ") ");
        if (--depth <= 0) return;
        break;
      case '&':
        Append(c, "and ");
        break;
      case '\'':
        Append(c, "or ");
        break;
      case 'X':
        Fail("byte 0x58 in a condition expression");
      default:
        if (token >= kFirstComparison && token <= kLastComparison) {
          const std::int32_t a = ReadValue(c);
          const std::int32_t b = ReadValue(c);
          const char* text = kComparisons[token - kFirstComparison];
          if (text != nullptr) Append(c, text, a, b);
        }
        break;
    }
  }
}

}  // namespace quolvex
