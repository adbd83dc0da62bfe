/*
 * Prints or holds each text under the same mutex that advances `first_`, so none is held for a
 * file whose turn has come.
 */
#include "cli/batch/ordered_messages.h"

namespace quolvex {

OrderedMessages::OrderedMessages(Console& console, std::size_t files)
    : console_(console), files_(files) {
  for (std::size_t k = 0; k < files; ++k) {
    files_[k].all_ = this;
    files_[k].file_ = k;
  }
}

OrderedMessages::~OrderedMessages() = default;

FileTexts& OrderedMessages::For(std::size_t file) { return files_[file]; }

void OrderedMessages::Emit(std::size_t file, std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (file == first_) {
    console_.Print(stream, text);
  } else {
    files_[file].held_.emplace_back(stream, std::string(text));
  }
}

void OrderedMessages::Finished(std::size_t file) {
  const std::lock_guard<std::mutex> lock(mutex_);
  files_[file].finished_ = true;
  // If file 1 finishes before 0, only its flag is set; when 0 finishes, the loop prints 1's held
  // texts, then 2's, and stops there if 2 is unfinished.
  while (first_ < files_.size() && files_[first_].finished_) {
    ++first_;
    if (first_ == files_.size()) break;
    for (const auto& [stream, text] : files_[first_].held_) console_.Print(stream, text);
    // Frees the storage too, which clear() would keep.
    Held().swap(files_[first_].held_);
  }
}

}  // namespace quolvex
