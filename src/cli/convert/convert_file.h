// One FILE converted as "quolvex FILE" converts it: the steps, the messages
// in the order of their events, and what the run left.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace quolvex {

// Where one file's messages go, each when its event happens.
class FileMessages {
 public:
  FileMessages() = default;
  FileMessages(const FileMessages&) = delete;
  FileMessages& operator=(const FileMessages&) = delete;
  virtual ~FileMessages() = default;

  virtual void Out(std::string_view text) = 0;
  virtual void Err(std::string_view text) = 0;
};

// How far a conversion is, for the progress line on another thread.
struct FileProgress {
  std::atomic<std::int64_t> decoded{0};  // the scenario's bytes decoded so far
  std::atomic<std::int64_t> size{0};     // the scenario's size, once it is open
  std::atomic<bool> running{false};
  std::atomic<bool> finished{false};
};

struct FileJob {
  std::string input;         // the argument, as given
  std::string outputFolder;  // -d: the folder of the output; empty: beside the input
  bool keepPreviousOnStop = false;
  // The input came before any "--": one that begins with '-' and names no
  // file is taken for a mistyped option.
  bool mayBeOption = true;
  FileProgress* progress = nullptr;
};

struct FileResult {
  int status = 0;
  enum class Left {
    kNothing,  // no output put in place: the destination is as it was
    kWhole,    // the whole conversion
    kPartial,  // what was converted before a stop
  };
  Left left = Left::kNothing;
  std::string outputName;  // as the messages name it; empty before it is known
};

// The output's name in the messages: beside the input, or in the folder.
// Empty when the input's file name has no '.'.
std::string OutputNameOf(const std::string& input, const std::string& outputFolder);

FileResult ConvertFile(const FileJob& job, FileMessages& messages);

}  // namespace quolvex
