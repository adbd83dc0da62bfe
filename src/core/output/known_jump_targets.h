// What a conversion knows of its jump targets before it starts: the
// listing's second pass, given them by its first. A writer that has them
// makes its output final as it goes: it writes each jump's target as the
// jump's line is committed, hands every commit on at once, and leaves the
// fix-up pass out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quolvex {

class KnownJumpTargets {
 public:
  // The output offset that the `jump`th jump (in commit order, from 0), to
  // `target`, is patched with; false when its placeholder is to stay.
  virtual bool OutputOffset(std::size_t jump, std::int32_t target, std::uint32_t& offset) const = 0;

 protected:
  ~KnownJumpTargets() = default;
};

}  // namespace quolvex
