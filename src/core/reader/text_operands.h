// The two text encodings. Each piece of text passes through the character
// conversion on its own; the result is delivered whole, whatever its length.
#pragma once

#include "core/output/pending_line.h"
#include "core/output/text_buffer.h"
#include "core/reader/image.h"

namespace quolvex {

// A text operand: 0x40 and a string-variable index, or a zero-terminated
// literal. Replaces `text` with the converted text. An index that is a
// variable reference appends its marker to `line` as it is read.
void ReadText(Image& image, PendingLine& line, TextBuffer& text);

// The same, appending the converted text to `text` instead.
void AppendText(Image& image, PendingLine& line, TextBuffer& text);

// The same, and `terminator` after the text: a message's line feed, written
// into the room the conversion had anyway.
void AppendText(Image& image, PendingLine& line, TextBuffer& text, char terminator);

// A sequence of items ended by the item code 0x00. Replaces `text` with the
// concatenation of the converted pieces.
void ReadFormattedText(Image& image, PendingLine& line, TextBuffer& text);

}  // namespace quolvex
