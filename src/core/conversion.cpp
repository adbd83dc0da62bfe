// Committing and discarding the pending line.
#include "conversion.h"

namespace quolvex {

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
