// Placeholder patches in text that has gone to the sink, gathered so that
// patches close to one another take one read and one write of the stretch
// that holds them, instead of one write each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quolvex/convert.h"

namespace quolvex {

class SinkPatches {
 public:
  static constexpr std::size_t kPatchBytes = 8;

  explicit SinkPatches(ScriptSink& sink) : sink_(sink) {}
  SinkPatches(const SinkPatches&) = delete;
  SinkPatches& operator=(const SinkPatches&) = delete;
  ~SinkPatches() = default;

  // Overwrites the eight bytes at `offset`; offsets come in rising order.
  void Add(std::uint64_t offset, const char* bytes);
  // Writes what has been added and not written yet.
  void Flush();

 private:
  struct Patch {
    std::uint64_t offset;
    char bytes[kPatchBytes];
  };

  ScriptSink& sink_;
  std::vector<Patch> group_;  // patches of one stretch, not written yet
  std::vector<char> stretch_;
};

}  // namespace quolvex
