// The sequence filters: which lines are dropped, and the runs they consume.
#include "core/decoder/sequence_filters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/stops.h"
#include "tests/support/convert_checks.h"

namespace quolvex::testing {
namespace {

// The filters judged on lines alone: the verdict on each line of a run, as
// a string of 'c' (commit) and 'd' (discard), or the assertion that stops it.
std::string Verdicts(const std::vector<std::string>& lines, std::string* assertion = nullptr) {
  SequenceFilters filters;
  std::string verdicts;
  try {
    for (const std::string& line : lines) {
      verdicts += filters.Judge(line) == Verdict::kCommit ? 'c' : 'd';
    }
  } catch (const AssertionStop& stop) {
    if (assertion != nullptr) *assertion = stop.expression;
  }
  return verdicts;
}

std::vector<std::string> Repeated(const std::string& line, int times) {
  return std::vector<std::string>(static_cast<std::size_t>(times), line);
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SequenceFilters, JudgeLinesByTheirBeginning) {
  const struct {
    const char* line;
    char verdict;
  } cases[] = {
      {"", 'c'},
      {"end\n", 'c'},
      {"var = b 3 n 1\n", 'd'},
      {"var = v 0 n 0\n", 'd'},
      {"var = v 0 n 01\n", 'd'},
      {"var = v 105 v 3\n", 'd'},
      {"var = v 1 n 0\n", 'c'},
      {"var += v 10 n 1\n", 'c'},
      {" vg[3] var = b 1 n 1\n", 'c'},
      {"jump1 ( == b 1994 n 1 ) xxxxxxxx\n", 'd'},
      {"jump1 ( == v 1 n 1 ) xxxxxxxx\n", 'c'},
      {"jump3 xxxxxxxx\n", 'c'},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Verdicts({k.line}), std::string(1, k.verdict)) << k.line;
  }
}

TEST(SequenceFilters, SequencesJudgeTheLinesThatFollow) {
  const std::string block = "jump1 ( != b 1 b 1998 ) xxxxxxxx\n";
  const std::string check = "jump1 ( != v 2 n 0 and != b 1998 n 0 ) xxxxxxxx\n";
  const std::string bits = "jump1 ( == b 7 n 1 ) xxxxxxxx\n";
  // The lines inside a sequence are judged by it alone: a line that a rule
  // would drop is committed at the block's 9th and 11th place, an end
  // changes nothing, and the rules apply again after the sequence.
  EXPECT_EQ(Verdicts(Joined({{block},
                             Repeated("m\n", 7),
                             {"var = b 1 n 1\n", check, "end\n"},
                             Repeated("end\n", 39),
                             {"jump3 xxxxxxxx\n", "var = b 1 n 1\n"}})),
            "d" + std::string(7, 'd') + "cdc" + std::string(39, 'd') + "dd");
  EXPECT_EQ(Verdicts({bits, "", "", "jump2 4\n", "", "jump3 x\n", "m\n"}), "ddddddc");
  // Rules 1994 and 1995 come before the bit-equality rule: no sequence.
  EXPECT_EQ(Verdicts({"jump1 ( == b 1995 n 1 ) xxxxxxxx\n", "m\n"}), "dc");
}

TEST(SequenceFilters, ExpectationsThatFailAreAssertions) {
  const std::string bits = "jump1 ( == b 7 n 1 ) xxxxxxxx\n";
  const struct {
    std::vector<std::string> lines;
    const char* verdicts;
    const char* assertion;
  } cases[] = {
      {{bits, " vg[1] "}, "d", "strlen(savelog) == 0"},
      {{bits, "", "", "call xxxxxxxx\n"}, "ddd", "strncmp(savelog, pSig, strlen(pSig)) == 0"},
      {Joined({{"jump1 ( != b 1 b 1998 ) x\n"}, Repeated("m\n", 8), {"jump1 ( != v 2 n 1 )"}}),
       "ddddddddc", "strncmp(savelog, pSig, strlen(pSig)) == 0"},
  };
  for (const auto& k : cases) {
    std::string assertion;
    EXPECT_EQ(Verdicts(k.lines, &assertion), k.verdicts);
    EXPECT_EQ(assertion, k.assertion);
  }
}

Scenario& Message(Scenario& s, const std::string& text) { return s.Byte(0xfe).Str(text); }

// jump1 ( != b A b B ) with target 0.
Scenario& FlagJump(Scenario& s, std::int32_t a, std::int32_t b) {
  return s.Bytes({0x15, '(', 0x38}).Value(a).Value(b).Byte(')').Int32(0);
}

// jump1 ( == b A n B ) with target 0.
Scenario& BitJump(Scenario& s, std::int32_t a, std::int32_t b) {
  return s.Bytes({0x15, '(', 0x37}).Value(a).Value(b).Byte(')').Int32(0);
}

Scenario& Jump3(Scenario& s) { return s.Byte(0x1c).Int32(0); }

// A block-rule sequence; `at(s, n)` writes the n-th instruction (1 to 51)
// for the positions it wants to choose, returning false for the default.
Scenario Block(const std::function<bool(Scenario&, int)>& at = nullptr) {
  Scenario s;
  for (int n = 1; n <= 51; ++n) {
    if (at && at(s, n)) continue;
    if (n == 1) {
      FlagJump(s, 1, 1998);
    } else if (n == 10) {
      BlockRuleCheck(s);
    } else if (n == 51) {
      Jump3(s);
    } else {
      Message(s, "m" + std::to_string(n));
    }
  }
  return s;
}

TEST(BlockRule, KeepsOnlyTheNinthAndEleventh) {
  Scenario s = Block();
  Message(s, "after").Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.script, "m9\nm11\nafter\nend\n");
}

TEST(BlockRule, CommittedJumpIsPatchedAndDiscardedJumpsLeaveNoFixUp) {
  Scenario s = Block([](Scenario& b, int n) {
    if (n == 9 || (n >= 2 && n <= 8) || (n >= 12 && n <= 50)) {
      Jump3(b);  // every one targets the block's first instruction
      return true;
    }
    return false;
  });
  Message(s, "after").Byte(0x00);
  const ConversionResult r = Convert(s);
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.script, "jump3 00000000\nm11\nafter\nend\n");
}

TEST(BlockRule, CommitsWhatTheDiscardingRulesWouldDrop) {
  Scenario s = Block([](Scenario& b, int n) {
    if (n != 9) return false;
    b.Byte(0x3b).Value(10).Value(0);  // "var = v 10 n 0"
    return true;
  });
  EXPECT_EQ(Convert(s.Byte(0x00)).script, "var = v 10 n 0\nm11\nend\n");
}

TEST(BlockRule, EndInsideDoesNotCutItShort) {
  Scenario discarded = Block([](Scenario& b, int n) {
    if (n != 2) return false;
    b.Byte(0x00);
    return true;
  });
  Message(discarded, "never read").Byte(0x05);  // the loop stops before these
  EXPECT_EQ(Convert(discarded).script, "m9\nm11\n");

  Scenario committed = Block([](Scenario& b, int n) {
    if (n != 11) return false;
    b.Byte(0x00);
    return true;
  });
  const ConversionResult r = Convert(committed.Byte(0x05));
  EXPECT_EQ(r.status, kSuccess);
  EXPECT_EQ(r.script, "m9\nend\n");
}

TEST(BlockRule, FailedExpectationsAreAssertions) {
  struct Case {
    const char* name;
    int position;
    std::function<void(Scenario&)> write;
  } cases[] = {
      {"first skip meets another jump1", 10, [](Scenario& b) { FlagJump(b, 2, 0); }},
      {"second skip meets a call", 51, [](Scenario& b) { b.Byte(0x1b).Int32(0); }},
      {"second skip meets the end", 51, [](Scenario& b) { b.Byte(0x00); }},
  };
  for (const Case& k : cases) {
    Scenario s = Block([&](Scenario& b, int n) {
      if (n != k.position) return false;
      k.write(b);
      return true;
    });
    Message(s, "after").Byte(0x00);
    const ConversionResult r = Convert(s);
    EXPECT_EQ(r.status, kAssertionFailed) << k.name;
    EXPECT_EQ(r.stderrText.rfind("Assertion failed: strncmp(savelog, pSig, strlen(pSig)) == 0, "
                                 "file quolvex, line 160\n",
                                 0),
              0u)
        << r.stderrText;
    // Whatever the block committed before the failure stays.
    EXPECT_EQ(r.script, k.position > 11 ? "m9\nm11\n" : "m9\n") << k.name;
  }
}

TEST(BlockRule, CutOffByTheEndOfTheImageIsAnError) {
  const std::string whole = Block().bytes();
  const ConversionResult r = RunConversion(whole.substr(0, whole.size() - 3), "scene.txt");
  EXPECT_EQ(r.status, kRejected);
  EXPECT_EQ(r.script, "m9\nm11\n");
}

TEST(BlockRule, MarkerInFrontDefeatsTheSignature) {
  Scenario s;
  s.Bytes({0x15, '(', 0x38}).Var(1).Value(1998).Byte(')').Int32(0).Byte(0x00);
  EXPECT_EQ(Convert(s).script, "jump1 (  vg[1] != b 0 b 1998 ) 00000000\nend\n");
}

TEST(BitRules, Rules1994And1995DiscardTheLineAlone) {
  for (std::int32_t bit : {1994, 1995}) {
    Scenario s;
    BitJump(s, bit, 1);
    Message(s, "next").Byte(0x00);
    EXPECT_EQ(Convert(s).script, "next\nend\n") << bit;
  }
}

// The five instructions that the bit-equality rule expects: "", "", "jump",
// "", "jump".
Scenario& BitEqualityTail(Scenario& s) {
  s.Bytes({0x31, 0x02, 0x6d, 0x03});
  s.Bytes({0x16, 0x01}).Value(7);  // jump2 meets "jump"
  s.Bytes({0x19, 0x10});
  return Jump3(s);
}

TEST(BitRules, BitEqualityConsumesSixInstructions) {
  for (std::int32_t value : {0, 2, 10}) {  // "== b 1994 n 10" is not rule 1994
    Scenario s;
    BitJump(s, 1994, value);
    BitEqualityTail(s);
    Message(s, "next").Byte(0x00);
    const ConversionResult r = Convert(s);
    EXPECT_EQ(r.status, kSuccess) << value;
    EXPECT_EQ(r.script, "next\nend\n") << value;
  }
}

TEST(BitRules, BitEqualitySkipsFail) {
  struct Case {
    const char* name;
    Scenario tail;
    const char* expression;
  } cases[] = {
      {"text where none is expected", Scenario().Byte(0x01), "strlen(savelog) == 0, line 158\n"},
      {"a marker is text too", Scenario().Bytes({0x73, 0x1d}).Var(3),
       "strlen(savelog) == 0, line 158\n"},
      {"a call is no jump", Scenario().Bytes({0x31, 0x02, 0x31, 0x02, 0x1b}).Int32(0),
       "strncmp(savelog, pSig, strlen(pSig)) == 0, line 160\n"},
  };
  for (const Case& k : cases) {
    Scenario s;
    Message(s, "before");
    BitJump(s, 5, 1).Raw(k.tail.code());
    const ConversionResult r = Convert(s);
    EXPECT_EQ(r.status, kAssertionFailed) << k.name;
    // The expression, and the line number its report has always given.
    const std::string expression(k.expression);
    const std::string head = expression.substr(0, expression.find(", line"));
    EXPECT_NE(r.stderrText.find("Assertion failed: " + head + ", file quolvex" +
                                expression.substr(head.size())),
              std::string::npos)
        << r.stderrText;
    EXPECT_EQ(r.script, "before\n") << k.name;
  }
}

TEST(VariableRule, DropsKnownAssignmentsByTheirBeginning) {
  struct Case {
    std::uint8_t opcode;
    std::int32_t a;
    std::int32_t b;
    bool variableA;
    const char* committed;  // nullptr when the line is dropped
  } cases[] = {
      {0x37, 5, 1, false, nullptr},     // var = b 5 n 1
      {0x39, 5, 6, false, nullptr},     // var = b 5 b 6
      {0x3b, 0, 0, false, nullptr},     // var = v 0 n 0
      {0x3b, 10, 7, false, nullptr},    // var = v 10 n 7
      {0x49, 105, 3, false, nullptr},   // var = v 105 v 3
      {0x3b, 1199, 0, false, nullptr},  // var = v 1199 n 0
      {0x3b, 11, 0, false, nullptr},
      {0x3b, 0, 1, false, "var = v 0 n 1\n"},
      {0x3b, 1, 0, false, "var = v 1 n 0\n"},
      {0x3b, 12, 0, false, "var = v 12 n 0\n"},
      {0x3c, 10, 1, false, "var += v 10 n 1\n"},
      {0x3b, 10, 0, true, " vg[10] var = v 0 n 0\n"},
  };
  for (const Case& k : cases) {
    Scenario s;
    s.Byte(k.opcode);
    if (k.variableA) {
      s.Var(k.a);
    } else {
      s.Value(k.a);
    }
    s.Value(k.b).Byte(0x00);
    const std::string expected = std::string(k.committed ? k.committed : "") + "end\n";
    EXPECT_EQ(Convert(s).script, expected) << std::hex << int{k.opcode} << " " << std::dec << k.a;
  }
}

}  // namespace
}  // namespace quolvex::testing
