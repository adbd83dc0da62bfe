// The converter's public interface: one compiled scenario in, its text
// script out, and how the conversion ended. The core touches no file and
// keeps all of its state per conversion, so conversions may run on several
// threads at once; the caller provides where the bytes come from and go.
// Nothing here prints: the shell turns an Outcome into the program's texts.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quolvex {

// ---------------------------------------------------------------------------
// Where a scenario's bytes come from when they are not all in memory: the
// conversion reads them through it in order, a window at a time.
class ScenarioSource {
 public:
  ScenarioSource() = default;
  ScenarioSource(const ScenarioSource&) = delete;
  ScenarioSource& operator=(const ScenarioSource&) = delete;
  virtual ~ScenarioSource() = default;

  // The scenario's size in bytes.
  virtual std::int64_t Size() const = 0;
  // Reads the next bytes into `into`, at most `count` and at least one
  // while any remain, and returns how many. Whatever it throws on a failure
  // passes through the conversion, which is then abandoned.
  virtual std::size_t Read(std::uint8_t* into, std::size_t count) = 0;
};

// A scenario in memory, given out at most `pieceBytes` at a time (a small
// piece exercises the window's refills).
class MemorySource final : public ScenarioSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t pieceBytes = SIZE_MAX)
      : bytes_(bytes), pieceBytes_(std::max<std::size_t>(pieceBytes, 1)) {}

  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t Read(std::uint8_t* into, std::size_t count) override {
    const std::size_t n = std::min({count, pieceBytes_, bytes_.size() - next_});
    if (n > 0) std::memcpy(into, bytes_.data() + next_, n);
    next_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t pieceBytes_;
  std::size_t next_ = 0;
};

// ---------------------------------------------------------------------------
// Where the output script goes. The conversion hands its committed text on
// in large chunks as it goes, and patches the jump placeholders of text
// already handed on through the same sink. Whatever a sink throws passes
// through the conversion, which is then abandoned.
class ScriptSink {
 public:
  ScriptSink() = default;
  ScriptSink(const ScriptSink&) = delete;
  ScriptSink& operator=(const ScriptSink&) = delete;
  virtual ~ScriptSink() = default;

  // Appends `bytes` to the script.
  virtual void Write(std::string_view bytes) = 0;
  // Whether bytes already written can be changed (Overwrite), read back
  // (ReadBack) and taken back (Truncate). A sink that cannot is given the
  // whole script in one Write at the end, which the conversion then holds
  // in memory.
  virtual bool Rewritable() const = 0;
  // Writes `bytes` over the script's bytes from `offset` on, all of which
  // have been written.
  virtual void Overwrite(std::uint64_t offset, std::string_view bytes) = 0;
  // Reads the `size` bytes of the script from `offset` on, all of which
  // have been written, into `into`.
  virtual void ReadBack(std::uint64_t offset, char* into, std::size_t size) = 0;
  // Cuts the script back to its first `size` bytes.
  virtual void Truncate(std::uint64_t size) = 0;
};

// The script in memory. Rewritable by default; when not, it stands for a
// destination such as a pipe.
class StringSink final : public ScriptSink {
 public:
  explicit StringSink(bool rewritable = true) : rewritable_(rewritable) {}

  void Write(std::string_view bytes) override { script_.append(bytes); }
  bool Rewritable() const override { return rewritable_; }
  void Overwrite(std::uint64_t offset, std::string_view bytes) override {
    script_.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
  }
  void ReadBack(std::uint64_t offset, char* into, std::size_t size) override {
    script_.copy(into, size, static_cast<std::size_t>(offset));
  }
  void Truncate(std::uint64_t size) override { script_.resize(static_cast<std::size_t>(size)); }

  std::string& script() { return script_; }

 private:
  std::string script_;
  bool rewritable_;
};

// ---------------------------------------------------------------------------
// How a conversion ended.
struct Outcome {
  enum class Ending {
    kConverted,      // the whole scenario, every jump target written
    kErrorStop,      // damaged data, or an instruction the converter does not know
    kAssertionStop,  // a limit or an expectation of the converter broken
    kOutOfMemory,    // the conversion could not get the memory it needed
  };
  Ending ending = Ending::kConverted;
  // Where it stopped: the start offset of the instruction being decoded
  // (for the error stop and out of memory too), unless `inFixUp`.
  std::int32_t offset = 0;
  // The error stop: why, naming what was rejected.
  std::string reason;
  // The assertion stop: the expression that failed and the line of the
  // check in the converter's source.
  const char* expression = nullptr;
  int line = 0;
  // The assertion stop of the fix-up pass: the jump target it could not
  // write.
  bool inFixUp = false;
  std::int32_t jumpTarget = 0;

  bool converted() const { return ending == Ending::kConverted; }
};

// The output goes to the sink in chunks of up to this size; the input is
// read through a window of this size.
constexpr std::size_t kOutputChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kInputWindowBytes = std::size_t{1} << 20;

struct ConversionSettings {
  std::size_t chunkBytes = kOutputChunkBytes;
  std::size_t windowBytes = kInputWindowBytes;
  // When set, the conversion stores in it, every few thousand instructions,
  // the offset in the scenario it has decoded up to: for a progress line
  // that another thread reads.
  std::atomic<std::int64_t>* progress = nullptr;
};

// Converts the scenario into `output`: the committed output with its jump
// targets written, or after a stop the text committed before it, its jump
// targets left as "xxxxxxxx". Out of memory, `output` holds an unfinished
// script that the caller discards.
Outcome ConvertScenario(ScenarioSource& source, ScriptSink& output,
                        const ConversionSettings& settings = {});
Outcome ConvertScenario(std::string_view image, ScriptSink& output,
                        const ConversionSettings& settings = {});

// The same conversion with the script in memory.
struct ConvertedScript {
  Outcome outcome;
  std::string script;
};
ConvertedScript ConvertScenario(std::string_view image);

// ---------------------------------------------------------------------------
// The listing: every decoded instruction in decode order, where it starts
// in the scenario, where its text begins in the output script, its opcode
// and the text it left there. The rows go to a ListingSink as they are
// made; whatever it throws stops the listing at once and passes through.
class ListingSink {
 public:
  ListingSink() = default;
  ListingSink(const ListingSink&) = delete;
  ListingSink& operator=(const ListingSink&) = delete;
  virtual ~ListingSink() = default;

  // A row begins: the instruction's start offset, its output offset
  // (saturated at 2^32 - 1, beyond which it has no text) and its opcode.
  virtual void BeginRow(std::int32_t imageOffset, std::uint32_t outputOffset,
                        std::uint8_t opcode) = 0;
  // The next piece of the row's text: the bytes it left in the output
  // script, jump targets written. A row may have no piece at all.
  virtual void RowText(std::string_view piece) = 0;
  virtual void EndRow() = 0;
};

// Lists the conversion of the scenario. It takes two passes: the first
// finds where every instruction's text begins, so that the second can write
// the rows' jump targets as it goes; each reads its own source of the same
// scenario. An instruction whose opcode lies past the end of the scenario
// has no row; after a stop the rows end with the instruction that stopped
// the conversion, which left no text. The texts of the rows, joined, are the
// script that ConvertScenario writes.
Outcome ListScenario(ScenarioSource& firstPass, ScenarioSource& secondPass, ListingSink& rows,
                     const ConversionSettings& settings = {});

}  // namespace quolvex
