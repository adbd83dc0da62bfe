/*
 * Passes non-empty text to WriteText, then flushes, ignoring a failed flush.
 */
#include "cli/platform/command_line.h"

namespace quolvex {

void Print(std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  WriteText(stream, text);
  std::fflush(stream);
}

}  // namespace quolvex
