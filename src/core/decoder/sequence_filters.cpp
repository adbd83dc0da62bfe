#include "core/decoder/sequence_filters.h"

#include "core/base/starts_with.h"
#include "core/base/stops.h"
#include "core/output/line_rewrites.h"

namespace quolvex {

// What a sequence does with each instruction after the one that set it off.
enum class Action {
  kDiscard,
  kCommit,
  // Requires the line to begin with the step's expectation (or, for an
  // empty expectation, to be empty), then discards it.
  kExpect,
};

struct SequenceStep {
  Action action;
  int times;
  std::string_view expectation;  // for kExpect
};

template <class T>
struct Span {
  const T* first;
  const T* last;
  constexpr const T* begin() const { return first; }
  constexpr const T* end() const { return last; }
  constexpr std::size_t size() const { return static_cast<std::size_t>(last - first); }
  constexpr const T& operator[](std::size_t k) const { return first[k]; }
};

template <class T, std::size_t N>
constexpr Span<T> All(const T (&items)[N]) {
  return {items, items + N};
}

// A rule: the signatures that set it off and the sequence that follows. The
// line that set it off is discarded.
struct FilterRule {
  Span<std::string_view> signatures;
  Span<SequenceStep> steps;
};

namespace {

// The block rule: 51 instructions, of which only the 9th and the 11th can
// reach the output.
constexpr std::string_view kBlockSignature[] = {"jump1 ( != b 1 b 1998 )"};
constexpr SequenceStep kBlockSteps[] = {
    {Action::kDiscard, 7, {}},
    {Action::kCommit, 1, {}},
    {Action::kExpect, 1, "jump1 ( != v 2 n 0 and != b 1998 n 0 )"},
    {Action::kCommit, 1, {}},
    {Action::kDiscard, 39, {}},
    {Action::kExpect, 1, "jump3 "},
};
// Jumps on bit 1994 or bit 1995 being set: dropped alone.
constexpr std::string_view kBit1994SetSignature[] = {"jump1 ( == b 1994 n 1 )"};
constexpr std::string_view kBit1995SetSignature[] = {"jump1 ( == b 1995 n 1 )"};
// The bit-equality rule: 6 instructions, none committed.
constexpr std::string_view kBitEqualitySignature[] = {"jump1 ( == b"};
constexpr SequenceStep kBitEqualitySteps[] = {
    {Action::kExpect, 1, ""}, {Action::kExpect, 1, ""},     {Action::kExpect, 1, "jump"},
    {Action::kExpect, 1, ""}, {Action::kExpect, 1, "jump"},
};
constexpr std::string_view kVariableSignatures[] = {"var = b", "var = v 0 n 0", "var = v 10",
                                                    "var = v 11"};
constexpr SequenceStep kNoSteps[1] = {};

// Tested from the top; the first rule with a matching signature applies.
// A line that none matches is committed (the default rule).
constexpr FilterRule kFilterRules[] = {
    {All(kBlockSignature), All(kBlockSteps)},
    {All(kBit1994SetSignature), {kNoSteps, kNoSteps}},
    {All(kBit1995SetSignature), {kNoSteps, kNoSteps}},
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
              "Judge would commit a line that a rule matches");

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

// The filters read a line no further than the head that the writer keeps.
constexpr bool EverySignatureAndExpectationIsInTheLineHead() {
  for (const FilterRule& rule : kFilterRules) {
    for (std::string_view signature : rule.signatures) {
      if (signature.size() > kLineHeadBytes) return false;
    }
    for (const SequenceStep& step : rule.steps) {
      if (step.expectation.size() > kLineHeadBytes) return false;
    }
  }
  return true;
}
static_assert(EverySignatureAndExpectationIsInTheLineHead(),
              "a filter would read past the line head that the writer keeps");

bool Matches(const FilterRule& rule, std::string_view line) {
  if (line[0] != rule.signatures.first->front()) return false;
  // A signature's last byte first: it turns most lines away without the
  // call of a whole comparison ("var" lines differ from the variable
  // signatures mostly there).
  for (std::string_view signature : rule.signatures) {
    const std::size_t last = signature.size() - 1;
    if (line.size() > last && line[last] == signature[last] && StartsWith(line, signature)) {
      return true;
    }
  }
  return false;
}

}  // namespace

Verdict SequenceFilters::JudgeFully(std::string_view line) {
  if (rule_ != nullptr) return NextStep(line);
  for (const FilterRule& rule : kFilterRules) {
    if (!Matches(rule, line)) continue;
    if (rule.steps.size() != 0) {
      rule_ = &rule;
      step_ = 0;
      done_ = 0;
    }
    return Verdict::kDiscard;
  }
  return Verdict::kCommit;
}

Verdict SequenceFilters::NextStep(std::string_view line) {
  const SequenceStep& step = rule_->steps[step_];
  if (++done_ == step.times) {
    done_ = 0;
    if (++step_ == rule_->steps.size()) rule_ = nullptr;
  }
  switch (step.action) {
    case Action::kCommit:
      return Verdict::kCommit;
    case Action::kDiscard:
      return Verdict::kDiscard;
    case Action::kExpect:
      if (step.expectation.empty()) {
        QUOLVEX_ASSERT(line.empty(), "strlen(savelog) == 0", 158);
      } else {
        QUOLVEX_ASSERT(StartsWith(line, step.expectation),
                       "strncmp(savelog, pSig, strlen(pSig)) == 0", 160);
      }
      return Verdict::kDiscard;
  }
  return Verdict::kDiscard;
}

}  // namespace quolvex
