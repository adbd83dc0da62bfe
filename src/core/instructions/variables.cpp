// Variable assignment and arithmetic, choice menus, string variables, list
// and value settings, title and termination.
#include <cstdint>

#include "core/instructions/format_check.h"
#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"
#include "core/reader/operands.h"
#include "core/reader/text_operands.h"
#include "core/stops.h"

namespace quolvex {
namespace {

constexpr std::uint8_t kFirstAssignment = 0x37;
constexpr std::uint8_t kLastAssignment = 0x57;

// Formats after "var " by opcode; nullptr for the opcodes without one.
constexpr const char* kAssignments[kLastAssignment - kFirstAssignment + 1] = {
    "= b %d n %d\n",    // 0x37
    nullptr,            // 0x38
    "= b %d b %d\n",    // 0x39
    nullptr,            // 0x3a
    "= v %d n %d\n",    // 0x3b
    "+= v %d n %d\n",   // 0x3c
    "-= v %d n %d\n",   // 0x3d
    "*= v %d n %d\n",   // 0x3e
    "/= v %d n %d\n",   // 0x3f
    "%%= v %d n %d\n",  // 0x40
    "&= v %d n %d\n",   // 0x41
    "|= v %d n %d\n",   // 0x42
    "^= v %d n %d\n",   // 0x43
    nullptr,            // 0x44
    nullptr,            // 0x45
    nullptr,            // 0x46
    nullptr,            // 0x47
    nullptr,            // 0x48
    "= v %d v %d\n",    // 0x49
    "+= v %d v %d\n",   // 0x4a
    "-= v %d v %d\n",   // 0x4b
    "*= v %d v %d\n",   // 0x4c
    "/= v %d v %d\n",   // 0x4d
    "%%= v %d v %d\n",  // 0x4e
    "&= v %d v %d\n",   // 0x4f
    "|= v %d v %d\n",   // 0x50
    "^= v %d v %d\n",   // 0x51
    nullptr,            // 0x52
    nullptr,            // 0x53
    nullptr,            // 0x54
    nullptr,            // 0x55
    nullptr,            // 0x56
    nullptr,            // 0x57
};
static_assert(AllTake(kAssignments, 2), "every format takes two values");

// The same formats split beforehand ("" for none).
struct AssignmentLines {
  Format lines[sizeof kAssignments / sizeof kAssignments[0]];
};
constexpr AssignmentLines kAssignmentLines = [] {
  AssignmentLines all{};
  for (std::size_t k = 0; k < sizeof kAssignments / sizeof kAssignments[0]; ++k) {
    if (kAssignments[k] != nullptr) all.lines[k] = Format(kAssignments[k]);
  }
  return all;
}();

constexpr std::uint8_t kOptionsOpener = 0x22;
constexpr std::uint8_t kOptionsCloser = 0x23;
constexpr std::int32_t kHighestSetting = 1999;

}  // namespace

void DecodeAssignment(Conversion& c) {
  const std::int32_t a = ReadValue(c);
  const std::int32_t b = ReadValue(c);
  Append(c, "var ");
  const bool known = c.opcode >= kFirstAssignment && c.opcode <= kLastAssignment &&
                     kAssignments[c.opcode - kFirstAssignment] != nullptr;
  if (!known) {
    Fail("no assignment has opcode 0x%02x", c.opcode);
  }
  const PendingLine::Arg values[] = {a, b};
  c.pending.AppendSplit(kAssignmentLines.lines[c.opcode - kFirstAssignment], values, values + 2);
}

void DecodeChoice(Conversion& c) {
  c.subOpcode = c.image.ReadByte();
  if (c.subOpcode != 0x01 && c.subOpcode != 0x02) NoSuchSubOpcode(c);
  Append(c, "select %d\n", ReadValue(c));
  if (c.image.ReadByte() == kOptionsOpener) {
    if (c.image.Peek() == 0x00) c.image.ReadByte();
    // The closer is looked for only right after an option.
    do {
      ReadFormattedText(c, c.text);
      Append(c, "%s\n", c.text);
    } while (c.image.Peek() != kOptionsCloser);
    c.image.ReadByte();
  }
  Append(c, "select_end\n");
}

void DecodeStringVariable(Conversion& c) {
  c.subOpcode = c.image.ReadByte();
  const std::int32_t v = ReadValue(c);
  if (c.subOpcode == 0x01) {
    ReadText(c, c.text);
    Append(c, "str %d \"%s\"\n", v, c.text);
  } else if (c.subOpcode == 0x02) {
    Append(c, "v[%d] = s[%d]\n", v, ReadValue(c));
  } else {
    NoSuchSubOpcode(c);
  }
}

void DecodeVariableList(Conversion& c) {
  c.subOpcode = c.image.ReadByte();
  auto k = static_cast<std::uint32_t>(ReadValue(c));
  if (c.subOpcode != 0x01) NoSuchSubOpcode(c);
  while (c.image.Peek() != 0x00) {
    // A value that occupies no byte would leave the list without an end.
    if (ValueLength(c.image.Peek()) == 0)
      Fail("a list value of length 0 never reaches the list's end");
    const std::int32_t x = ReadValue(c);
    Append(c, "v[%d] = %d\n", static_cast<std::int32_t>(k), x);
    ++k;
  }
  c.image.ReadByte();
}

void DecodeSetting(Conversion& c) {
  c.subOpcode = c.image.ReadByte();
  const std::int32_t r = ReadValue(c);
  std::int32_t s = ReadValue(c);
  const std::int32_t t = ReadValue(c);
  if (s > kHighestSetting) s = kHighestSetting;
  if (c.subOpcode == 0x01) {
    Append(c, "set_val %d %d %d\n", r, s, t);
  } else if (c.subOpcode == 0x02) {
    Append(c, "set_bit %d %d %d\n", r, s, t);
  } else {
    NoSuchSubOpcode(c);
  }
}

void DecodeSystem(Conversion& c) {
  static constexpr Form kForms[] = {
      {0x02, "x", nullptr},      {0x03, "x", nullptr},  {0x04, "f", "title \"%s\"\n"},
      {0x20, "", "Terminate\n"}, {0x30, "xx", nullptr}, {0x31, "xx", nullptr},
      {0x35, "xx", nullptr},     {0x36, "xx", nullptr}, {0x37, "xx", nullptr},
  };
  DecodeForm(c, kForms);
}

}  // namespace quolvex
