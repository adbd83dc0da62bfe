/*
 * Swaps a pending line that begins with a known image signature for its fixed spelling, in place
 * at the end of the output buffer, and leaves other lines alone.
 */
#include "core/output/line_rewrites.h"

#include <string_view>

#include "core/base/starts_with.h"

namespace quolvex {
namespace {

struct LineRewrite {
  std::string_view signature;
  std::string_view replacement;
};

// Tested in this order; the first match replaces the whole line.
constexpr LineRewrite kLineRewrites[] = {
    {"img2 \"DAYS\"", "calendar\n"},
    {"img4 2 60 \"CGYK00\" 1 \"CGAY22AN\"", "img4 2 60 \"CGYK00\" \"CGAY22AN\" \n"},
    {"img4 1 26 4 \"FGMI18\"", "img1 \"FGMI18\" 26 \n"},
    {"img1 \"?\"", "@\n"},
};

constexpr bool EverySignatureHasThePrefix() {
  for (const LineRewrite& rewrite : kLineRewrites) {
    // A signature shorter than the prefix fails too, as substr then yields fewer characters.
    if (rewrite.signature.substr(0, kRewritePrefix.size()) != kRewritePrefix) return false;
  }
  return true;
}
static_assert(EverySignatureHasThePrefix(), "ApplyLineRewrites would pass over a rewrite");

constexpr bool EverySignatureIsInTheLineHead() {
  for (const LineRewrite& rewrite : kLineRewrites) {
    if (rewrite.signature.size() > kLineHeadBytes) return false;
  }
  return true;
}
static_assert(EverySignatureIsInTheLineHead(),
              "a rewrite would test bytes of a long line that are no longer in memory");

}  // namespace

void RewriteImageLine(TextBuffer& buffer, std::size_t start) {
  const std::string_view line = buffer.view().substr(start);
  for (const LineRewrite& rewrite : kLineRewrites) {
    // Only the beginning has to match: `img1 "?" 5` becomes "@" and a newline, and the 5 is lost.
    if (StartsWith(line, rewrite.signature)) {
      // From here `line` views text that is cut and overwritten, so the loop must not go on to
      // test it.
      buffer.Truncate(start);
      buffer.append(rewrite.replacement);
      return;
    }
  }
}

}  // namespace quolvex
