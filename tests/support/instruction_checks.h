// Checks shared by the instruction family tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "tests/support/convert_checks.h"

namespace quolvex::testing {

// Converts `body` and the end instruction, expecting success.
inline std::string ScriptThenEnd(Scenario body) {
  body.Byte(0x00);
  const ConversionResult r = Convert(body);
  EXPECT_EQ(r.status, kSuccess) << r.stderrText;
  return r.script;
}

// Converts `body`, a 0x01 instruction and the end instruction: the 0x01
// shows that the cursor stopped right behind `body`.
inline std::string ScriptOf(Scenario body) { return ScriptThenEnd(body.Byte(0x01)); }

// After a committed "\\\n", `failing` stops the run; nothing of it is kept.
inline void ExpectErrorStop(const Scenario& failing, const std::string& reason,
                            const std::string& name) {
  Scenario s;
  s.Byte(0x03).Raw(failing.code()).Byte(0x01).Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kRejected) << name;
  EXPECT_EQ(r.stdoutText, "quolvex ... scene.txt\nError\n") << name;
  EXPECT_EQ(r.script, "\\\n") << name;
  EXPECT_EQ(r.stderrText, "quolvex: scene.txt: error at offset 0x00000064: " + reason + "\n")
      << name;
}

// Every sub-opcode of `op` outside `accepted` stops the run; `before` are
// the operands that the instruction reads before it judges the sub-opcode.
inline void ExpectOnlySubOpcodes(std::uint8_t op, const std::set<int>& accepted,
                                 const Scenario& before = Scenario()) {
  for (int sub = 0; sub < 256; ++sub) {
    if (accepted.count(sub) != 0) continue;
    char reason[48];
    std::snprintf(reason, sizeof reason, "opcode 0x%02x has no sub-opcode 0x%02x", op, sub);
    Scenario s;
    s.Byte(op).Byte(static_cast<std::uint8_t>(sub)).Raw(before.code());
    ExpectErrorStop(s, reason, reason);
  }
}

struct Case {
  const char* name;
  Scenario body;
  std::string script;  // before the closing "\\\nend\n"
};

inline void ExpectScripts(const Case* first, const Case* last) {
  for (const Case* k = first; k != last; ++k) {
    EXPECT_EQ(ScriptOf(k->body), k->script + "\\\nend\n") << k->name;
  }
}

template <std::size_t N>
void ExpectScripts(const Case (&cases)[N]) {
  ExpectScripts(cases, cases + N);
}

}  // namespace quolvex::testing
