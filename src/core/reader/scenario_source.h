// Where a scenario's bytes come from when they are not all in memory: the
// image reads them through it in order, a window at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quolvex {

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

// A scenario in memory, given out at most `pieceBytes` at a time: for tests
// of the window and its refills.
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

}  // namespace quolvex
