// What an instruction handler works with: the image, with the cursor on the
// byte after the opcode; the script writer, for the instruction's line;
// text buffers reused from instruction to instruction; and the opcode and
// sub-opcode, which the error stop names.
#pragma once

#include <cstdint>

#include "core/output/script_writer.h"
#include "core/output/text_buffer.h"
#include "core/reader/image.h"
#include "core/reader/operands.h"
#include "core/reader/text_operands.h"

namespace quolvex {

struct Decoding {
  Decoding(Image& image, ScriptWriter& script) : image(image), script(script) {}
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;

  Image& image;
  ScriptWriter& script;
  std::uint8_t opcode = 0;
  std::uint8_t subOpcode = 0;
  TextBuffer text;
  TextBuffer itemText;
  TextBuffer imageName;
};

using Handler = void (*)(Decoding&);

// The operand readers, with the instruction's line for the markers of
// variable references.
inline std::int32_t ReadValue(Decoding& d) { return ReadValue(d.image, d.script.line()); }
inline void ReadText(Decoding& d, TextBuffer& text) { ReadText(d.image, d.script.line(), text); }
inline void ReadFormattedText(Decoding& d, TextBuffer& text) {
  ReadFormattedText(d.image, d.script.line(), text);
}

// The error stop for a sub-opcode that the instruction has no case for.
[[noreturn]] void NoSuchSubOpcode(const Decoding& d);

}  // namespace quolvex
