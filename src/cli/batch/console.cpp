#include "cli/batch/console.h"

#include "cli/platform/command_line.h"

namespace quolvex {
namespace {

bool IsContinuationByte(char ch) { return (static_cast<unsigned char>(ch) & 0xc0) == 0x80; }

// The columns that UTF-8 text takes, a character of three bytes or more
// (the CJK ones) counted as two.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (IsContinuationByte(text[k])) continue;
    columns += static_cast<unsigned char>(text[k]) >= 0xe0 ? 2 : 1;
  }
  return columns;
}

// The end of `text` that fits in `columns`, cut at a character's start.
std::string_view LastColumns(std::string_view text, std::size_t columns) {
  std::size_t start = 0;
  while (start < text.size() && Columns(text.substr(start)) > columns) {
    ++start;
    while (start < text.size() && IsContinuationByte(text[start])) ++start;
  }
  return text.substr(start);
}

}  // namespace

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
  const std::string_view shown = LastColumns(line, columns_ > 1 ? columns_ - 1 : 1);
  const std::size_t columns = Columns(shown);
  std::string text = "\r";
  text.append(shown);
  if (columns < shownColumns_) {  // blanks over the longer line's end
    text.append(shownColumns_ - columns, ' ');
    text.push_back('\r');
    text.append(shown);
  }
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
}

}  // namespace quolvex
