#include "core/sequence_filters.h"

#include <cstddef>

#include "core/decoder.h"
#include "core/stops.h"

namespace quolvex {
namespace {

// What a sequence does with each instruction after the one that set it off.
enum class Action { kDecodeDiscard, kDecodeCommit, kSkip };

struct SequenceStep {
  Action action;
  int times;
  std::string_view expectation;  // for kSkip
};

template <class T>
struct Span {
  const T* first;
  const T* last;
  constexpr const T* begin() const { return first; }
  constexpr const T* end() const { return last; }
};

template <class T, std::size_t N>
constexpr Span<T> All(const T (&items)[N]) {
  return {items, items + N};
}

// A rule: the signatures that set it off and the run it then consumes. The
// instruction that set it off is discarded.
struct FilterRule {
  Span<std::string_view> signatures;
  Span<SequenceStep> steps;
};

// The block rule: 51 instructions, of which only the 9th and the 11th can
// reach the output.
constexpr std::string_view kBlockSignature[] = {"jump1 ( != b 1 b 1998 )"};
constexpr SequenceStep kBlockSteps[] = {
    {Action::kDecodeDiscard, 7, {}},
    {Action::kDecodeCommit, 1, {}},
    {Action::kSkip, 1, "jump1 ( != v 2 n 0 and != b 1998 n 0 )"},
    {Action::kDecodeCommit, 1, {}},
    {Action::kDecodeDiscard, 39, {}},
    {Action::kSkip, 1, "jump3 "},
};
constexpr std::string_view kRule1994[] = {"jump1 ( == b 1994 n 1 )"};
constexpr std::string_view kRule1995[] = {"jump1 ( == b 1995 n 1 )"};
// The bit-equality rule: 6 instructions, none committed.
constexpr std::string_view kBitEqualitySignature[] = {"jump1 ( == b"};
constexpr SequenceStep kBitEqualitySteps[] = {
    {Action::kSkip, 1, ""}, {Action::kSkip, 1, ""},     {Action::kSkip, 1, "jump"},
    {Action::kSkip, 1, ""}, {Action::kSkip, 1, "jump"},
};
constexpr std::string_view kVariableSignatures[] = {"var = b", "var = v 0 n 0", "var = v 10",
                                                    "var = v 11"};
constexpr SequenceStep kNoSteps[1] = {};

// Tested from the top; the first rule with a matching signature applies.
// A line that none matches is committed (the default rule).
constexpr FilterRule kFilterRules[] = {
    {All(kBlockSignature), All(kBlockSteps)},
    {All(kRule1994), {kNoSteps, kNoSteps}},
    {All(kRule1995), {kNoSteps, kNoSteps}},
    {All(kBitEqualitySignature), All(kBitEqualitySteps)},
    {All(kVariableSignatures), {kNoSteps, kNoSteps}},
};

constexpr bool EverySignatureHasAFirstLetterOfTheFilterStep() {
  for (const FilterRule& rule : kFilterRules) {
    for (std::string_view signature : rule.signatures) {
      if (signature.empty() || !MayStartASignature(signature[0])) return false;
    }
  }
  return true;
}
static_assert(EverySignatureHasAFirstLetterOfTheFilterStep(),
              "FilterStep would commit a line that a rule matches");

// The signatures of a rule share their first letter, so a line is compared
// only with the rules of its own first letter ("var" lines, the commonest,
// skip the four jump rules).
constexpr bool EveryRuleHasOneFirstLetter() {
  for (const FilterRule& rule : kFilterRules) {
    for (std::string_view signature : rule.signatures) {
      if (signature[0] != rule.signatures.first->front()) return false;
    }
  }
  return true;
}
static_assert(EveryRuleHasOneFirstLetter(), "Matches would pass over a signature");

bool Matches(const FilterRule& rule, std::string_view line) {
  if (line[0] != rule.signatures.first->front()) return false;
  for (std::string_view signature : rule.signatures) {
    if (StartsWith(line, signature)) return true;
  }
  return false;
}

void RunSequence(Conversion& c, const FilterRule& rule) {
  for (const SequenceStep& step : rule.steps) {
    for (int k = 0; k < step.times; ++k) {
      switch (step.action) {
        case Action::kDecodeDiscard:
          DecodeInstruction(c);
          DiscardLine(c);
          break;
        case Action::kDecodeCommit:
          DecodeInstruction(c);
          CommitLine(c);
          break;
        case Action::kSkip:
          SkipExpectedInstruction(c, step.expectation);
          break;
      }
    }
  }
}

}  // namespace

void SkipExpectedInstruction(Conversion& c, std::string_view expectation) {
  DecodeInstruction(c);
  if (expectation.empty()) {
    QUOLVEX_ASSERT(c.pending.empty(), "strlen(savelog) == 0");
  } else {
    QUOLVEX_ASSERT(StartsWith(c.pending.text(), expectation),
                   "strncmp(savelog, pSig, strlen(pSig)) == 0");
  }
  DiscardLine(c);
}

// Called with a line that is not empty. A sequence ends with the pending
// line discarded, so testing the later rules and committing that empty line
// would change nothing: the first matching rule is the whole step.
void ApplyFilterRules(Conversion& c) {
  const std::string_view line = c.pending.text();
  for (const FilterRule& rule : kFilterRules) {
    if (!Matches(rule, line)) continue;
    DiscardLine(c);
    RunSequence(c, rule);
    return;
  }
  CommitLine(c);
}

}  // namespace quolvex
