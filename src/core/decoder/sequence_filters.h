// The sequence filters: after each instruction, they decide what becomes of
// its line. Most lines are committed; a line that begins with a known
// signature is discarded, and some of those set off a sequence: a known run
// of the instructions that follow, each of whose lines the sequence commits,
// discards, or requires to meet an expectation and discards. The filters
// only judge lines; the decode loop decodes every instruction.
#pragma once

#include <cstddef>
#include <string_view>

namespace quolvex {

enum class Verdict { kCommit, kDiscard };

// Whether a rule's signature may begin with `letter`: every signature
// begins with "jump1 " or "var " (checked where the rules are).
constexpr bool MayStartASignature(char letter) { return letter == 'j' || letter == 'v'; }

struct FilterRule;

class SequenceFilters {
 public:
  // The verdict on `line`, the line of the instruction just decoded (or of
  // a very long line its head). A line that fails its sequence's expectation
  // stops the run with the assertion stop. Most lines begin with no
  // signature's first letter outside a sequence, and are committed here,
  // inline.
  Verdict Judge(std::string_view line) {
    if (rule_ == nullptr && (line.empty() || !MayStartASignature(line[0]))) {
      return Verdict::kCommit;
    }
    return JudgeFully(line);
  }

  // A sequence is under way: the decode loop goes on through it even after
  // an end instruction.
  bool inSequence() const { return rule_ != nullptr; }

 private:
  Verdict JudgeFully(std::string_view line);
  // The verdict of the sequence's next step on `line`.
  Verdict NextStep(std::string_view line);

  const FilterRule* rule_ = nullptr;  // the sequence under way, if any
  std::size_t step_ = 0;              // its step
  int done_ = 0;                      // the instructions that step has judged
};

}  // namespace quolvex
