// Everything one conversion works on. All of its state lives here, so two
// conversions in one process never see each other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/address_map.h"
#include "output/pending_line.h"
#include "reader/image.h"
#include "text_buffer.h"

namespace quolvex {

struct Conversion {
  // With `buffer`, which holds `bytes` and may have room in front of them,
  // the output is written into that room and over the image as far as the
  // image has been read.
  explicit Conversion(std::string_view bytes, std::string* buffer = nullptr);
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // The committed output, the first `savelog.committed()` bytes of `out`.
  std::string_view committed() const { return out.view().substr(0, savelog.committed()); }

  Image img;
  TextBuffer out;       // the committed output script, then the pending line
  PendingLine savelog;  // the end of `out` that is not committed yet
  AddressMap adr{img.size()};
  bool isAdrWrite = false;  // the latest jump fix-up belongs to the pending line
  bool isEnd = false;
  std::uint8_t cmd = 0;
  std::uint8_t subcmd = 0;
  std::int32_t instrStart = 0;  // start offset of the instruction being decoded

  // Text buffers reused from instruction to instruction.
  TextBuffer text;
  TextBuffer itemText;
  TextBuffer imageName;
};

// Appends one formatted piece to the pending line.
template <class... Args>
void SeenSaveLog(Conversion& c, std::string_view format, const Args&... args) {
  c.savelog.Append(format, {PendingLine::Arg(args)...});
}

// Commits the pending line to the output script, completing its jump fix-up.
void SeenSaveLogWrite(Conversion& c);
// Discards the pending line together with its jump fix-up.
void SeenSaveLogClear(Conversion& c);

// Decodes exactly one instruction at the cursor.
void DecodeSub(Conversion& c);

}  // namespace quolvex
