// Committing and discarding the pending line.
#include <new>

#include "conversion.h"

namespace quolvex {
namespace {

// Most scenarios convert to about their own size: room for that much up
// front spares the output the copies and fresh pages of growing step by
// step. Pages that are never written cost nothing, and when the room cannot
// be had the output simply grows as it goes.
void ReserveOutput(Conversion& c) {
  try {
    c.out.reserve(static_cast<std::size_t>(c.img.size()));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

void SeenSaveLogWrite(Conversion& c) {
  if (c.out.empty()) ReserveOutput(c);
  c.out.append(c.savelog.text());
  c.savelog.Clear();
  if (c.isAdrWrite) c.adr.CompleteLatestJump(c.out.size() - kJumpPlaceholder.size());
  c.isAdrWrite = false;
}

void SeenSaveLogClear(Conversion& c) {
  if (c.isAdrWrite) c.adr.DropLatestJump();
  c.isAdrWrite = false;
  c.savelog.Clear();
}

}  // namespace quolvex
