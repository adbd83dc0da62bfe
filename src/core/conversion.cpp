// The conversion state, and committing and discarding the pending line.
#include "core/conversion.h"

#include <new>

namespace quolvex {

// Most scenarios convert to about their own size. Written over the image,
// the output needs no memory of its own until it overtakes the reading;
// otherwise room for that much up front spares it the copies and fresh
// pages of growing step by step. Pages that are never written cost
// nothing, and when the room cannot be had the output grows as it goes.
Conversion::Conversion(std::string_view bytes, std::string* buffer)
    : image(bytes), pending(output) {
  if (buffer != nullptr) {
    char* const first = &(*buffer)[0];
    output.WriteOver(first, buffer->size(), static_cast<std::size_t>(bytes.data() - first),
                     &image.cursor);
    return;
  }
  try {
    output.Reserve(bytes.size());
  } catch (const std::bad_alloc&) {
  }
}

void CommitLine(Conversion& c) {
  c.pending.Commit();
  if (c.pendingHasJump) {
    c.addresses.CompleteLatestJump(c.pending.committed() - kJumpPlaceholder.size());
  }
  c.pendingHasJump = false;
}

void DiscardLine(Conversion& c) {
  if (c.pendingHasJump) c.addresses.DropLatestJump();
  c.pendingHasJump = false;
  c.pending.Clear();
}

}  // namespace quolvex
