#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus into fuzz/corpus/, one small scenario per file.

Each seed is a complete scenario (header, instructions, end instruction) that
exercises one family of instructions or one filter sequence, so that the
fuzzer starts from inputs that get deep into the decoder. The files named
found-* beside them are small inputs that fuzzing found to reach code the
seeds do not; this script leaves them alone. Run from anywhere:

    python3 fuzz/make_corpus.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from scenario_bytes import Scene, comparison, formatted, string, value, values, var  # noqa: E402


def messages():
    s = Scene()
    s.emit(b"\xfe", string("＊Ａ「おはよう。きょうもいいてんきだね」"))
    s.emit(b"\x01", b"\xff", string("【】＊Ｂさん、あさごはんは？"))
    s.emit(b"\x02\x01", b"\xfe", string(b"A\x82\xa0\x82\xa2"), b"\x02\x02")
    s.emit(b"\x03", b"\xfe\x40", value(7), b"\xfe\x40", var(3))
    s.emit(b"\x04\x01", b"\xfe", string(""), b"\xff", string("%d %s %%"))
    s.emit(b"\x00")
    return s.finish()


def graphics():
    s = Scene()
    s.emit(b"\x0b\x01", string("BG_ROOM"), value(0))
    s.emit(b"\x0b\x03", string("?"), value(5))
    s.emit(b"\x0b\x05", b"\x40", value(12), var(2))
    s.emit(b"\x0b\x10", string("DAYS"), value(3))
    s.emit(b"\x0b\x02", string("EV_PARK"), values(*range(15)))
    s.emit(b"\x0b\x22\x02", string("BG_PARK"), value(0),
           b"\x01", string(""), b"\x04", string("CH_AYA"), values(*range(7)))
    s.emit(b"\x0b\x22\x02", string("BG_TOWN"), value(1),
           b"\x02", string("CH_MIO"), value(9), b"\x03", string(""), values(*range(6)))
    s.emit(b"\x0b\x24\x01", value(0), value(26), b"\x04", string("FGMI18"), values(*range(7)))
    s.emit(b"\x0b\x24\x02", value(0), value(60),
           b"\x01", string("CGYK00"), b"\x01", string("CGAY22AN"))
    s.emit(b"\x0b\x30", b"\x0b\x31", value(4), b"\x0b\x33", var(1))
    s.emit(b"\x0c\x10", string("ANM_LEAVES"), value(2), b"\x0c\x21")
    s.emit(b"\x13\x01", value(20), b"\x17\x01", value(3))
    s.emit(b"\x64\x15", values(*range(9)), b"\x65")
    s.emit(b"\x67\x01", values(0, 0, 0, 640, 480, 1, 0, 0))
    s.emit(b"\x67\x02", values(*range(9)), b"\x67\x11", values(1, 2))
    s.emit(b"\x68\x01", values(255, 255, 255, 4))
    s.emit(b"\x00")
    return s.finish()


def sound():
    s = Scene()
    s.emit(b"\x0e\x01", string("BGM_MORNING"), b"\x0e\x03", string("BGM_NIGHT"))
    s.emit(b"\x0e\x10", value(1000), b"\x0e\x11")
    s.emit(b"\x0e\x30", string("SE_DOOR"), b"\x0e\x36", b"\x0e\x38")
    s.emit(b"\x19\x01", value(500), b"\x19\x02", value(300), var(5))
    s.emit(b"\x19\x03", b"\x19\x04", value(70000), b"\x19\x05", values(1, 2))
    s.emit(b"\x19\x10", b"\x19\x11", b"\x19\x13")
    s.emit(b"\x00")
    return s.finish()


def branches():
    s = Scene()
    s.label("top")
    s.emit(b"\xfe", string("top"))
    s.jump_if(b"(" + comparison(0x3b, 20, 1) + b")", "talk")
    s.jump_if(b"((" + comparison(0x44, 3, 4) + b"'" + comparison(0x52, 5, 6, b_var=True) +
              b")&" + comparison(0x49, 7, 8) + b")", "after")
    s.jump_if(b"(" + comparison(0x41, 1, 2) + comparison(0x3c, 1, 1) + b"&" +
              comparison(0x55, 9, 9) + b")", "top")
    s.emit(b"\x16\x01", value(2), b"\x16\x02", var(9))
    s.call("aside")
    s.label("talk")
    s.emit(b"\xfe", string("「ねえ、きいて」"))
    s.jump("after")
    s.label("aside")
    s.emit(b"\x20\x01")
    s.label("after")
    s.emit(b"\x20\x02")
    s.jump("top")
    s.emit(b"\x00")
    return s.finish()


def variables():
    s = Scene()
    for op in [0x39] + list(range(0x3c, 0x44)) + list(range(0x49, 0x52)):
        s.emit(bytes([op]), value(20 + op % 7), value(op))
    s.emit(b"\x3b", var(4), value(1))
    s.emit(b"\x59\x01", value(3), string("タロウ"), b"\x59\x02", values(4, 3))
    s.emit(b"\x5b\x01", values(30, 1, 2, 3), b"\x00")
    s.emit(b"\x5c\x01", values(100, 5, 1), b"\x5c\x02", values(100, 2000, 1))
    s.emit(b"\x58\x01", value(2), b"\x22\x00",
           formatted("話しかける"), formatted("＊Ｂを", "よぶ"), b"\x23")
    s.emit(b"\x58\x02", value(1), b"\x24")
    s.emit(b"\x60\x04", formatted("第一話　", "はじまり", 5, b"\x10\x03\x17", b"\x10\x07"))
    s.emit(b"\x60\x02", value(1), b"\x60\x03", value(2))
    for sub in (0x30, 0x31, 0x35, 0x36, 0x37):
        s.emit(bytes([0x60, sub]), values(1, 2))
    s.emit(b"\x31\x02", b"\x63\x20\x07", value(21))
    s.emit(b"\x6d\x02", values(1, 2, 3), b"\x6d\x03", b"\x6d\x20", b"\x6d\x21")
    s.emit(b"\x73\x1d", value(1), b"\x73\x2d", var(2))
    s.emit(b"\x60\x20")
    s.emit(b"\x00")
    return s.finish()


def block_rule(s, end_inside=False):
    """A housekeeping block: 51 instructions of which the 9th and 11th remain."""
    s.jump_if(b"(" + comparison(0x38, 1, 1998) + b")", "after")
    for k in range(7):
        s.emit(b"\x00" if end_inside and k == 3 else b"\x19\x03")
    s.emit(b"\xfe", string("（つづく）"))
    s.jump_if(b"(" + comparison(0x3a, 2, 0) + b"&" + comparison(0x36, 1998, 0) + b")", "after")
    s.emit(b"\x0e\x03", string("BGM_EVENING"))
    for _ in range(39):
        s.emit(b"\x6d\x03")
    s.jump("after")


def filters():
    s = Scene()
    s.emit(b"\xfe", string("before"))
    block_rule(s)
    s.label("after")
    s.jump_if(b"(" + comparison(0x37, 1994, 1) + b")", "after")
    s.jump_if(b"(" + comparison(0x37, 1995, 1) + b")", "after")
    s.jump_if(b"(" + comparison(0x37, 5, 1) + b")", "end")
    s.emit(b"\x31\x02", b"\x73\x1d", value(1), b"\x16\x01", value(2), b"\x6d\x20")
    s.jump("end")
    s.emit(b"\x37", values(100, 1), b"\x3b", values(0, 0), b"\x3b", values(10, 4))
    s.emit(b"\x3b", values(11, 4), b"\x3b", values(12, 4))
    s.label("end")
    s.emit(b"\x00")
    return s.finish()


def end_in_sequence():
    s = Scene()
    s.emit(b"\xfe", string("last words"))
    block_rule(s, end_inside=True)
    s.label("after")
    s.emit(b"\x05\x05\x05")  # never read
    return s.finish()


def minimal():
    return Scene().emit(b"\x00").finish()


def wrapped_header():
    # 4 * 0x3FFFFFFF + 99 wraps to 95: the code starts inside the header.
    s = Scene(0x3FFFFFFF)
    s.emit(b"\x01", b"\xfe", string("wrapped"), b"\x00")
    return s.finish()


def long_values():
    s = Scene(3)
    s.emit(b"\x13\x01", value(5, length=7), b"\x17\x01", value(0x7FFFFFFF))
    s.emit(b"\x19\x01", value(-1), b"\x19\x01", value(1, variable=True, length=5))
    # A value of length field 0 occupies no byte: the 0x02 is then read again
    # as the next opcode.
    s.emit(b"\x5c\x01", value(1, length=6), value(3, length=2), b"\x02\x01")
    s.emit(b"\x00")
    return s.finish()


SEEDS = {
    "messages": messages,
    "graphics": graphics,
    "sound": sound,
    "branches": branches,
    "variables": variables,
    "filters": filters,
    "end_in_sequence": end_in_sequence,
    "minimal": minimal,
    "wrapped_header": wrapped_header,
    "long_values": long_values,
}


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out_dir, exist_ok=True)
    for name, build in SEEDS.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(build())


if __name__ == "__main__":
    main()
