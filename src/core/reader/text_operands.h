// The two text encodings. Each piece of text passes through the character
// conversion on its own; the result is delivered whole, whatever its length.
#pragma once

#include "core/conversion.h"
#include "core/output/text_buffer.h"

namespace quolvex {

// A text operand: 0x40 and a string-variable index, or a zero-terminated
// literal. Replaces `text` with the converted text.
void ReadText(Conversion& c, TextBuffer& text);

// The same, appending the converted text to `text` instead. A variable
// reference's marker still reaches the pending line before the text.
void AppendText(Conversion& c, TextBuffer& text);

// A sequence of items ended by the item code 0x00. Replaces `text` with the
// concatenation of the converted pieces.
void ReadFormattedText(Conversion& c, TextBuffer& text);

}  // namespace quolvex
