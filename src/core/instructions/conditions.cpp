#include "core/instructions/conditions.h"

#include <cstdint>

#include "core/base/stops.h"
#include "core/output/format.h"

namespace quolvex {
namespace {

constexpr std::uint8_t kFirstComparison = 0x36;
constexpr std::uint8_t kLastComparison = 0x55;

// Comparison codes 0x36 to 0x55; each is followed by two value operands.
// A code without text still has its operands read.
constexpr Format kComparisons[kLastComparison - kFirstComparison + 1] = {
    "!= b %d n %d ",  // 0x36
    "== b %d n %d ",  // 0x37
    "!= b %d b %d ",  // 0x38
    "== b %d b %d ",  // 0x39
    "!= v %d n %d ",  // 0x3a
    "== v %d n %d ",  // 0x3b
    {},               // 0x3c
    {},               // 0x3d
    {},               // 0x3e
    {},               // 0x3f
    {},               // 0x40
    "& v %d n %d ",   // 0x41
    "& v %d n %d ",   // 0x42
    "^ v %d n %d ",   // 0x43
    "> v %d n %d ",   // 0x44
    "< v %d n %d ",   // 0x45
    ">= v %d n %d ",  // 0x46
    "<= v %d n %d ",  // 0x47
    "!= v %d v %d ",  // 0x48
    "== v %d v %d ",  // 0x49
    {},               // 0x4a
    {},               // 0x4b
    {},               // 0x4c
    {},               // 0x4d
    {},               // 0x4e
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

void DecodeConditions(Decoding& d) {
  static constexpr Format kOpen = "( ";
  static constexpr Format kClose = ") ";
  static constexpr Format kAnd = "and ";
  static constexpr Format kOr = "or ";
  int depth = 0;
  for (;;) {
    const std::uint8_t token = d.image.ReadByte();
    switch (token) {
      case '(':
        d.script.Append(kOpen);
        ++depth;
        break;
      case ')':
        d.script.Append(kClose);
        if (--depth <= 0) return;
        break;
      case '&':
        d.script.Append(kAnd);
        break;
      case '\'':
        d.script.Append(kOr);
        break;
      case 'X':
        StopWithError("byte 0x58 in a condition expression");
      default:
        if (token >= kFirstComparison && token <= kLastComparison) {
          const std::int32_t left = ReadValue(d);
          const std::int32_t right = ReadValue(d);
          const Format& comparison = kComparisons[token - kFirstComparison];
          if (comparison.present()) d.script.Append(comparison, left, right);
        }
        break;
    }
  }
}

}  // namespace quolvex
