// Everything one conversion works on. All of its state lives here, so two
// conversions in one process never see each other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/output/address_map.h"
#include "core/output/pending_line.h"
#include "core/output/text_buffer.h"
#include "core/reader/image.h"

namespace quolvex {

struct Conversion {
  // With `buffer`, which holds `bytes` and may have room in front of them,
  // the output is written into that room and over the image as far as the
  // image has been read.
  explicit Conversion(std::string_view bytes, std::string* buffer = nullptr);
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // The committed output, the first `pending.committed()` bytes of `output`.
  std::string_view committed() const { return output.view().substr(0, pending.committed()); }

  Image image;
  TextBuffer output;    // the committed output script, then the pending line
  PendingLine pending;  // the end of `output` that is not committed yet
  AddressMap addresses{image.size()};
  bool pendingHasJump = false;  // the latest jump fix-up belongs to the pending line
  bool ended = false;           // the end instruction has been decoded
  std::uint8_t opcode = 0;
  std::uint8_t subOpcode = 0;
  std::int32_t instructionStart = 0;  // start offset of the instruction being decoded

  // Text buffers reused from instruction to instruction.
  TextBuffer text;
  TextBuffer itemText;
  TextBuffer imageName;
};

// Appends one formatted piece to the pending line.
template <class... Args>
void Append(Conversion& c, std::string_view format, const Args&... args) {
  c.pending.Append(format, {PendingLine::Arg(args)...});
}

// Commits the pending line to the output script, completing its jump fix-up.
void CommitLine(Conversion& c);
// Discards the pending line together with its jump fix-up.
void DiscardLine(Conversion& c);

}  // namespace quolvex
