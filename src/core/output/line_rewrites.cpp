#include "output/line_rewrites.h"

#include <string_view>

#include "output/pending_line.h"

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

}  // namespace

void RewriteImageLine(TextBuffer& buffer, std::size_t start) {
  const std::string_view line = buffer.view().substr(start);
  for (const LineRewrite& rewrite : kLineRewrites) {
    if (DecodeIsSig(line, rewrite.signature)) {
      buffer.Truncate(start);
      buffer.append(rewrite.replacement);
      return;
    }
  }
}

}  // namespace quolvex
