#include "cli/batch/ordered_messages.h"

namespace quolvex {

class OrderedMessages::OfFile final : public FileTexts {
 public:
  OfFile(OrderedMessages& all, std::size_t file) : all_(all), file_(file) {}
  void Out(std::string_view text) override { all_.Emit(file_, stdout, text); }
  void Err(std::string_view text) override { all_.Emit(file_, stderr, text); }

 private:
  OrderedMessages& all_;
  std::size_t file_;
};

OrderedMessages::OrderedMessages(Console& console, std::size_t files)
    : console_(console), held_(files), finished_(files, false) {
  files_.reserve(files);
  for (std::size_t k = 0; k < files; ++k) files_.push_back(std::make_unique<OfFile>(*this, k));
}

OrderedMessages::~OrderedMessages() = default;

FileTexts& OrderedMessages::For(std::size_t file) { return *files_[file]; }

void OrderedMessages::Emit(std::size_t file, std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (file == first_) {
    console_.Print(stream, text);
  } else {
    held_[file].emplace_back(stream, std::string(text));
  }
}

void OrderedMessages::Finished(std::size_t file) {
  const std::lock_guard<std::mutex> lock(mutex_);
  finished_[file] = true;
  while (first_ < finished_.size() && finished_[first_]) {
    ++first_;
    if (first_ == finished_.size()) break;
    for (const auto& [stream, text] : held_[first_]) console_.Print(stream, text);
    Held().swap(held_[first_]);
  }
}

}  // namespace quolvex
