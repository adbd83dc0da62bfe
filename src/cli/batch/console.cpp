#include "cli/batch/console.h"

#include <algorithm>

#include "cli/batch/terminal_columns.h"
#include "cli/platform/command_line.h"
#include "cli/platform/pending_removals.h"

namespace quolvex {

void Console::Write(std::FILE* stream, std::string_view text) const {
  if (streams_.write != nullptr) {
    streams_.write(stream, text, streams_.context);
  } else {
    quolvex::Print(stream, text);
  }
}

void Console::Print(std::FILE* stream, std::string_view text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (silenced_) return;
  EraseLocked();
  Write(stream, text);
}

void Console::ShowProgress(std::string_view line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!progress_ || silenced_) return;
  // One column short of the width: a full line would wrap on some terminals.
  // (The line is made to fit already; what is left over is cut here.)
  const std::string_view shown = LastTerminalColumns(line, columns_ > 1 ? columns_ - 1 : 1);
  const std::size_t columns = TerminalColumns(shown);
  std::string text = "\r";
  text.append(shown);
  if (columns < shownColumns_) {  // blanks over the longer line's end
    text.append(shownColumns_ - columns, ' ');
    text.push_back('\r');
    text.append(shown);
  }
  // A signal that ends the run now erases the line first, when it is the
  // program's own standard error.
  if (streams_.write == nullptr) EraseOnEnd(std::max(columns, shownColumns_));
  Write(stderr, text);
  shownColumns_ = columns;
}

void Console::EraseProgress() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!silenced_) EraseLocked();
}

void Console::EraseLocked() {
  if (shownColumns_ == 0) return;
  std::string blank = "\r";
  blank.append(shownColumns_, ' ');
  blank.push_back('\r');
  Write(stderr, blank);
  shownColumns_ = 0;
  if (streams_.write == nullptr) EraseOnEnd(0);
}

}  // namespace quolvex
