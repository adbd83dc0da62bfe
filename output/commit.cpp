// Setting up a conversion's output, committing and discarding the pending line.
#include <new>

#include "conversion.h"

namespace quolvex {

// Most scenarios convert to about their own size: room for that much up
// front spares the output the copies and fresh pages of growing step by
// step. Pages that are never written cost nothing, and when the room cannot
// be had the output simply grows as it goes.
Conversion::Conversion(std::string_view bytes) : img(bytes), savelog(out) {
  try {
    out.reserve(bytes.size());
  } catch (const std::bad_alloc&) {
  }
}

void SeenSaveLogWrite(Conversion& c) {
  c.savelog.Commit();
  if (c.isAdrWrite) c.adr.CompleteLatestJump(c.savelog.committed() - kJumpPlaceholder.size());
  c.isAdrWrite = false;
}

void SeenSaveLogClear(Conversion& c) {
  if (c.isAdrWrite) c.adr.DropLatestJump();
  c.isAdrWrite = false;
  c.savelog.Clear();
}

}  // namespace quolvex
