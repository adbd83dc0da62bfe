/*
 * Compares names byte by byte, folding only the letters A to Z, both to match them against
 * wildcards and to order them. The matcher remembers just the last '*' and where its run began in
 * the name, so it needs no recursion.
 */
#include <cstddef>

#include "cli/platform/wildcards.h"

namespace quolvex {
namespace {

bool IsContinuationByte(char ch) { return (static_cast<unsigned char>(ch) & 0xc0) == 0x80; }

// The end of the UTF-8 character that starts at `at`.
std::size_t NextCharacter(const std::string& text, std::size_t at) {
  ++at;
  while (at < text.size() && IsContinuationByte(text[at])) ++at;
  return at;
}

char Folded(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

}  // namespace

// Matched left to right, going back only to the last '*'.
bool MatchesIgnoringCase(const std::string& pattern, const std::string& name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      starName = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = NextCharacter(name, n);
    } else if (p < pattern.size() && Folded(pattern[p]) == Folded(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      // The last '*' takes one more character and the rest is tried again: "*ab" on "aab" fails at
      // the second 'a', then matches from there.
      p = star;
      n = starName = NextCharacter(name, starName);
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only trailing '*' may be left, each standing for nothing.
  return p == pattern.size();
}

bool NameOrderLess(const std::string& left, const std::string& right) {
  const std::size_t common = left.size() < right.size() ? left.size() : right.size();
  for (std::size_t k = 0; k < common; ++k) {
    const unsigned char a = static_cast<unsigned char>(Folded(left[k]));
    const unsigned char b = static_cast<unsigned char>(Folded(right[k]));
    if (a != b) return a < b;
  }
  if (left.size() != right.size()) return left.size() < right.size();
  // Puts "A" before "a", so that only identical names tie.
  return left < right;
}

}  // namespace quolvex
