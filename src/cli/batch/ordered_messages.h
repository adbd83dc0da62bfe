// The messages of a run's files in the order of the files, whatever order
// their conversions finish in: the first unfinished file's messages are
// printed as they happen, a later file's are held until every file before
// it has finished.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/batch/console.h"

namespace quolvex {

// Where one file's texts go: standard output and standard error.
class FileTexts {
 public:
  FileTexts() = default;
  FileTexts(const FileTexts&) = delete;
  FileTexts& operator=(const FileTexts&) = delete;
  virtual ~FileTexts() = default;

  virtual void Out(std::string_view text) = 0;
  virtual void Err(std::string_view text) = 0;
};

class OrderedMessages {
 public:
  OrderedMessages(Console& console, std::size_t files);
  ~OrderedMessages();
  OrderedMessages(const OrderedMessages&) = delete;
  OrderedMessages& operator=(const OrderedMessages&) = delete;

  // Where the messages of file `file` go; valid as long as this object.
  FileTexts& For(std::size_t file);
  // File `file` prints nothing more.
  void Finished(std::size_t file);

 private:
  using Held = std::vector<std::pair<std::FILE*, std::string>>;

  // A file's texts, what is held of them, and whether it has finished.
  class OfFile final : public FileTexts {
   public:
    void Out(std::string_view text) override { all_->Emit(file_, stdout, text); }
    void Err(std::string_view text) override { all_->Emit(file_, stderr, text); }

   private:
    friend class OrderedMessages;
    OrderedMessages* all_ = nullptr;
    std::size_t file_ = 0;
    Held held_;
    bool finished_ = false;
  };

  void Emit(std::size_t file, std::FILE* stream, std::string_view text);

  Console& console_;
  std::mutex mutex_;
  std::vector<OfFile> files_;  // made once, at their number: never moved
  std::size_t first_ = 0;      // the first unfinished file
};

}  // namespace quolvex
