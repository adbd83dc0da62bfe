// Placeholder patches in text that has gone to the sink, gathered so that
// patches close to one another take one read and one write of the stretch
// that holds them instead of one write each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/output/text_buffer.h"
#include "quolvex/convert.h"

namespace quolvex {

class SinkPatches {
 public:
  static constexpr std::size_t kPatchBytes = 8;

  // `scratch` is memory that the stretches may be read into: the output
  // buffer once its text has been handed on, whose pages are in use already.
  SinkPatches(ScriptSink& sink, TextBuffer& scratch) : sink_(sink), scratch_(scratch) {}
  SinkPatches(const SinkPatches&) = delete;
  SinkPatches& operator=(const SinkPatches&) = delete;

  // Overwrites the eight bytes at `offset`; offsets come in rising order.
  void Add(std::uint64_t offset, const char* bytes);
  // Writes what has been added and not written yet.
  void Flush();

 private:
  static constexpr std::size_t kMostInGroup = 1024;
  struct Patch {
    std::uint64_t offset;
    char bytes[kPatchBytes];
  };

  ScriptSink& sink_;
  TextBuffer& scratch_;
  Patch group_[kMostInGroup];  // the patches of one stretch, not written yet
  std::size_t grouped_ = 0;
};

}  // namespace quolvex
