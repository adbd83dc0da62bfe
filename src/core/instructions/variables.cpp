// Variable assignment and arithmetic, choice menus, string variables, list
// and value settings, title and termination.
#include <algorithm>
#include <cstdint>

#include "core/base/stops.h"
#include "core/instructions/forms.h"
#include "core/instructions/handlers.h"
#include "core/output/format.h"

namespace quolvex {
namespace {

constexpr std::uint8_t kFirstAssignment = 0x37;
constexpr std::uint8_t kLastAssignment = 0x57;

// Formats after "var " by opcode; none for the opcodes without one.
constexpr Format kAssignments[kLastAssignment - kFirstAssignment + 1] = {
    "= b %d n %d\n",    // 0x37
    {},                 // 0x38
    "= b %d b %d\n",    // 0x39
    {},                 // 0x3a
    "= v %d n %d\n",    // 0x3b
    "+= v %d n %d\n",   // 0x3c
    "-= v %d n %d\n",   // 0x3d
    "*= v %d n %d\n",   // 0x3e
    "/= v %d n %d\n",   // 0x3f
    "%%= v %d n %d\n",  // 0x40
    "&= v %d n %d\n",   // 0x41
    "|= v %d n %d\n",   // 0x42
    "^= v %d n %d\n",   // 0x43
    {},                 // 0x44
    {},                 // 0x45
    {},                 // 0x46
    {},                 // 0x47
    {},                 // 0x48
    "= v %d v %d\n",    // 0x49
    "+= v %d v %d\n",   // 0x4a
    "-= v %d v %d\n",   // 0x4b
    "*= v %d v %d\n",   // 0x4c
    "/= v %d v %d\n",   // 0x4d
    "%%= v %d v %d\n",  // 0x4e
    "&= v %d v %d\n",   // 0x4f
    "|= v %d v %d\n",   // 0x50
    "^= v %d v %d\n",   // 0x51
    {},                 // 0x52
    {},                 // 0x53
    {},                 // 0x54
    {},                 // 0x55
    {},                 // 0x56
    {},                 // 0x57
};
static_assert(AllTake(kAssignments, 2), "every format takes two values");

constexpr std::uint8_t kOptionsOpener = 0x22;
constexpr std::uint8_t kOptionsCloser = 0x23;
constexpr std::int32_t kHighestSetting = 1999;

}  // namespace

void DecodeAssignment(Decoding& d) {
  static constexpr Format kVar = "var ";
  const std::int32_t target = ReadValue(d);
  const std::int32_t source = ReadValue(d);
  d.script.Append(kVar);
  const bool known = d.opcode >= kFirstAssignment && d.opcode <= kLastAssignment &&
                     kAssignments[d.opcode - kFirstAssignment].present();
  if (!known) {
    StopWithError("no assignment has opcode 0x%02x", d.opcode);
  }
  d.script.Append(kAssignments[d.opcode - kFirstAssignment], target, source);
}

void DecodeChoice(Decoding& d) {
  static constexpr Format kSelect = "select %d\n";
  static constexpr Format kOption = "%s\n";
  static constexpr Format kSelectEnd = "select_end\n";
  d.subOpcode = d.image.ReadByte();
  if (d.subOpcode != 0x01 && d.subOpcode != 0x02) NoSuchSubOpcode(d);
  d.script.Append(kSelect, ReadValue(d));
  if (d.image.ReadByte() == kOptionsOpener) {
    if (d.image.Peek() == 0x00) d.image.ReadByte();
    // The closer is looked for only right after an option.
    do {
      ReadFormattedText(d, d.text);
      d.script.Append(kOption, d.text);
    } while (d.image.Peek() != kOptionsCloser);
    d.image.ReadByte();
  }
  d.script.Append(kSelectEnd);
}

void DecodeStringVariable(Decoding& d) {
  static constexpr Format kString = "str %d \"%s\"\n";
  static constexpr Format kFromString = "v[%d] = s[%d]\n";
  d.subOpcode = d.image.ReadByte();
  const std::int32_t variable = ReadValue(d);
  if (d.subOpcode == 0x01) {
    ReadText(d, d.text);
    d.script.Append(kString, variable, d.text);
  } else if (d.subOpcode == 0x02) {
    d.script.Append(kFromString, variable, ReadValue(d));
  } else {
    NoSuchSubOpcode(d);
  }
}

void DecodeVariableList(Decoding& d) {
  static constexpr Format kElement = "v[%d] = %d\n";
  d.subOpcode = d.image.ReadByte();
  auto variable = static_cast<std::uint32_t>(ReadValue(d));
  if (d.subOpcode != 0x01) NoSuchSubOpcode(d);
  while (d.image.Peek() != 0x00) {
    // A value that occupies no byte would leave the list without an end.
    if (ValueLength(d.image.Peek()) == 0) {
      StopWithError("a list value of length 0 never reaches the list's end");
    }
    const std::int32_t value = ReadValue(d);
    d.script.Append(kElement, static_cast<std::int32_t>(variable), value);
    ++variable;
  }
  d.image.ReadByte();
}

// Three values, printed as they are read but for the second, which is
// capped at 1999.
void DecodeSetting(Decoding& d) {
  static constexpr Format kSetValue = "set_val %d %d %d\n";
  static constexpr Format kSetBit = "set_bit %d %d %d\n";
  d.subOpcode = d.image.ReadByte();
  const std::int32_t first = ReadValue(d);
  const std::int32_t second = std::min(ReadValue(d), kHighestSetting);
  const std::int32_t third = ReadValue(d);
  if (d.subOpcode == 0x01) {
    d.script.Append(kSetValue, first, second, third);
  } else if (d.subOpcode == 0x02) {
    d.script.Append(kSetBit, first, second, third);
  } else {
    NoSuchSubOpcode(d);
  }
}

void DecodeSystem(Decoding& d) {
  static constexpr Form kForms[] = {
      {0x02, "x", kNoLine},      {0x03, "x", kNoLine},  {0x04, "f", "title \"%s\"\n"},
      {0x20, "", "Terminate\n"}, {0x30, "xx", kNoLine}, {0x31, "xx", kNoLine},
      {0x35, "xx", kNoLine},     {0x36, "xx", kNoLine}, {0x37, "xx", kNoLine},
  };
  DecodeForm(d, kForms);
}

}  // namespace quolvex
