"""Scenario bytes for the generators: operand encodings and a scene builder
with labels for jump targets. Used by samples/make_demo.py,
fuzz/make_corpus.py and scripts/make_compare_cases.py.
"""
import struct


def sjis(text):
    return text.encode("cp932")


def value(n, variable=False, length=None):
    """A value operand: shortest encoding unless `length` (0 to 7) is given."""
    n &= 0xFFFFFFFF
    rest = n >> 4
    tail = b""
    if length is None:
        while rest:
            tail += bytes([rest & 0xFF])
            rest >>= 8
        length = 1 + len(tail)
    else:
        for _ in range(max(length - 1, 0)):
            tail += bytes([rest & 0xFF])
            rest >>= 8
    return bytes([(0x80 if variable else 0) | (length << 4) | (n & 0x0F)]) + tail


def var(n):
    return value(n, variable=True)


def values(*ns):
    """Value operands; an operand given as bytes is already encoded."""
    return b"".join(n if isinstance(n, bytes) else value(n) for n in ns)


def string(text):
    """A literal text operand: the text (str in Shift_JIS, or bytes) and its 0x00."""
    return (sjis(text) if isinstance(text, str) else text) + b"\x00"


def strref(index):
    """A text operand in its string-variable form."""
    return b"\x40" + value(index)


def formatted(*pieces):
    """A formatted text: literal items for texts, string-variable items for
    ints, raw bytes as given; then the ending item code."""
    out = b""
    for piece in pieces:
        if isinstance(piece, int):
            out += b"\xfd" + value(piece)
        elif isinstance(piece, bytes):
            out += piece
        else:
            out += b"\xfe" + string(piece)
    return out + b"\x00"


def comparison(code, a, b, a_var=False, b_var=False):
    """One comparison of a condition; an operand given as bytes is used as is."""
    def operand(x, variable):
        if isinstance(x, bytes):
            return x
        return var(x) if variable else value(x)
    return bytes([code]) + operand(a, a_var) + operand(b, b_var)


class Scene:
    """Instructions with labels; jump targets are patched by finish()."""

    def __init__(self, header_word=0, magic=b""):
        self.header_word = header_word
        self.magic = magic  # bytes at the start of the header, which is not read
        self.code = b""
        self.labels = {}
        self.fixups = []  # (offset of a 32-bit target operand, label)

    def emit(self, *parts):
        for part in parts:
            self.code += part
        return self

    def label(self, name):
        self.labels[name] = len(self.code)
        return self

    def target(self, name):
        """A target operand: a label, or an offset from the code start."""
        if isinstance(name, int):
            self.code += struct.pack("<i", name)
        else:
            self.fixups.append((len(self.code), name))
            self.code += b"\x00\x00\x00\x00"
        return self

    def jump_if(self, condition, name):
        self.emit(b"\x15", condition)
        return self.target(name)

    def jump(self, name):
        self.emit(b"\x1c")
        return self.target(name)

    def call(self, name):
        self.emit(b"\x1b")
        return self.target(name)

    def message(self, text):
        return self.emit(b"\xfe", string(text))

    def finish(self, end=False):
        """The scenario's bytes, with the end instruction appended if `end`."""
        if end:
            self.code += b"\x00"
        code = bytearray(self.code)
        for offset, name in self.fixups:
            code[offset:offset + 4] = struct.pack("<i", self.labels[name])
        # The code start wraps modulo 2^32 (header word 0x3FFFFFFF gives 95).
        start = (4 * self.header_word + 99) & 0xFFFFFFFF
        assert start >= 28, "the code would overlap the header word"
        header = bytearray(start)
        header[0:len(self.magic)] = self.magic
        header[24:28] = struct.pack("<I", self.header_word)
        return bytes(header) + bytes(code)
