// Committing and discarding the pending line.
#include "conversion.h"

namespace quolvex {

void SeenSaveLogWrite(Conversion& c) {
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
