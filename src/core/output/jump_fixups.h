// The jump fix-ups: every committed jump line ends with a placeholder that
// is later overwritten with the output offset of the jump's target. This
// keeps the list of them, patches early the placeholders whose targets are
// decoded before their text is handed on, runs the fix-up pass at the end,
// and after a stop turns the early patches back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/output/address_map.h"
#include "core/output/sink_patches.h"
#include "core/output/text_buffer.h"

namespace quolvex {

constexpr std::int32_t kMaxJumps = 10000;
// The placeholder that ends a jump line until its target is written.
constexpr std::string_view kJumpPlaceholder = "xxxxxxxx\n";
constexpr std::size_t kPlaceholderDigits = 8;
// Eight digits: the largest output offset a placeholder can hold.
constexpr std::uint32_t kMaxPatchedOffset = 99999999;

// Writes the eight digits of `offset` (at most kMaxPatchedOffset) to `digits`.
void WritePlaceholderDigits(std::uint32_t offset, char* digits);

struct JumpFixup {
  std::int32_t target;              // target start offset in the image
  std::uint64_t placeholderOffset;  // output offset of the first 'x'; 0 until committed
  bool patchedEarly = false;        // patched before its text was handed on
  std::uint32_t targetOffset = 0;   // the target's output offset, once the fix-up pass found it
};

class JumpFixups {
 public:
  // `imageSize` bounds the list. With `patchEarly`, PatchEarly patches the
  // placeholders it can until the fix-up pass or a stop.
  JumpFixups(std::int64_t imageSize, bool patchEarly);
  JumpFixups(const JumpFixups&) = delete;
  JumpFixups& operator=(const JumpFixups&) = delete;

  // --- While decoding.
  // A jump to `target` on the pending line; stops the run when the list is
  // full.
  void AddPending(std::int32_t target);
  bool linePending() const { return linePending_; }
  std::int32_t pendingTarget() const { return jumps_.back().target; }
  // Its line is committed, its placeholder at `placeholderOffset`.
  void CommitPending(std::uint64_t placeholderOffset) {
    jumps_.back().placeholderOffset = placeholderOffset;
    linePending_ = false;
  }
  void DiscardPending();
  // Patches, in `text` (the output from `textStart`, of which `size` bytes
  // are about to be handed on), the placeholders of the jumps committed
  // since the last call whose targets `addresses` holds already: their
  // lines then need no patch in the sink.
  void PatchEarly(const AddressMap& addresses, TextBuffer& text, std::uint64_t textStart,
                  std::size_t size) {
    if (patchEarly_) PatchKnownTargets(addresses, text, textStart, size);
  }
  void StopPatchingEarly() { patchEarly_ = false; }

  // --- The fix-up pass, in three steps around the hand-off of the rest of
  // the output: the targets looked up, up to the first that cannot be
  // written; the placeholders still in memory (`text`, the output from
  // `textStart`) patched; and, once that text is in the sink, the others
  // through `patches`.
  // The jumps before the first failed lookup are patched, and those after
  // it keep (or get back) their "xxxxxxxx".
  void FindTargets(const AddressMap& addresses);
  void PatchInMemory(TextBuffer& text, std::uint64_t textStart) const;
  void PatchInSink(SinkPatches& patches, std::uint64_t textStart) const;
  // Stops the run with the assertion that names the target the pass could
  // not write, if there is one.
  void AssertAllFound(const AddressMap& addresses) const;

  // After a stop while decoding, which the fix-up pass never follows, with
  // all the output in the sink: the placeholders patched early turned back.
  void TurnBackEarlyPatches(SinkPatches& patches) const;

  // How many jumps the fix-up pass left patched: all of them after a
  // complete run, those before the one it stopped at after its assertion.
  std::size_t patched() const { return patched_; }
  const std::vector<JumpFixup>& jumps() const { return jumps_; }

 private:
  void PatchKnownTargets(const AddressMap& addresses, TextBuffer& text, std::uint64_t textStart,
                         std::size_t size);
  // What the fix-up pass writes over the `k`th placeholder, if anything.
  bool PassDigits(std::size_t k, char* digits) const;

  std::vector<JumpFixup> jumps_;
  std::size_t firstUnseen_ = 0;  // PatchKnownTargets has looked at the jumps before it
  std::size_t patched_ = 0;
  bool linePending_ = false;  // the latest jump belongs to the pending line
  bool patchEarly_;
};

}  // namespace quolvex
