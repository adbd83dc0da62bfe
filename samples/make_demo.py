#!/usr/bin/env python3
"""Writes samples/demo.txt, a short scene that uses every instruction family.

The scene: morning in the hero's room, a greeting, a choice, and the
afternoon, with the usual housekeeping blocks that the converter drops.
Run from anywhere; the scenario is written beside this script:

    python3 samples/make_demo.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import scenario_bytes  # noqa: E402
from scenario_bytes import comparison, formatted, string, value, var  # noqa: E402

HEADER_WORD = 2  # the code starts at 4 * 2 + 99 = 107


class Scene(scenario_bytes.Scene):
    def __init__(self):
        super().__init__(HEADER_WORD, magic=b"quolvex demo scene")

    def image(self, operands):
        self.emit(b"\x0b", operands)


def build():
    s = Scene()
    s.label("start")
    s.emit(b"\x60\x04", formatted("第一話　", "はじまり"))       # title, two pieces
    s.emit(b"\x0e\x01", string("BGM_MORNING"))                   # bgm
    s.image(b"\x01" + string("BG_ROOM") + value(0))               # img1
    s.image(b"\x10" + string("DAYS") + value(3))                  # img2, rewritten to calendar
    s.emit(b"\x13\x01", value(20))                                # fade
    s.message("＊Ａ「おはよう。きょうもいいてんきだね」")         # given name, hiragana on both grids
    s.emit(b"\x01")
    s.message("【】＊Ｂさん、あさごはんは？")                   # bracket pair dropped, surname
    s.emit(b"\x02\x01")
    s.message("2かいから、おかあさんの声がする。")                # one ASCII digit: the kana stay full-width
    s.emit(b"\x19\x01", value(500))                               # wait
    s.emit(b"\x19\x02", value(300), var(5))                       # wait2 with a variable's marker
    s.emit(b"\x0e\x30", string("SE_DOOR"))                        # wav
    s.emit(b"\x63\x20\x07", value(21))                            # skipped instruction
    # Variables: the first two reach the output, the flag setting and the
    # housekeeping variables are dropped by the filters.
    s.emit(b"\x3b", value(20), value(1))
    s.emit(b"\x3c", value(21), value(2))
    s.emit(b"\x40", value(21), value(3))                          # var %= ...
    s.emit(b"\x37", value(100), value(1))                         # var = b ..., dropped
    s.emit(b"\x3b", value(10), value(0))                          # var = v 10 ..., dropped
    s.emit(b"\x59\x01", value(3), string("タロウ"))                # str
    s.emit(b"\x59\x02", value(4), value(3))                       # v[4] = s[3]
    s.emit(b"\x5b\x01", value(30), value(1), value(2), value(3), b"\x00")
    s.emit(b"\x5c\x02", value(100), value(2000), value(1))        # set_bit, clamped to 1999
    s.label("choice")
    s.emit(b"\x58\x01", value(2), b"\x22\x00",
           formatted("話しかける"), formatted("＊Ｂを", "よぶ"), b"\x23")
    s.jump_if(b"(" + comparison(0x3b, 20, 1) + b")", "talk")      # forward
    s.message("……しずかだ。")
    s.jump("afternoon")                                           # forward
    s.label("talk")
    s.message("「ねえ、きいて」")
    s.call("aside")                                               # call forward
    s.jump_if(b"(" + comparison(0x3b, 21, 0) + b"&" + comparison(0x36, 7, 0) + b")", "choice")  # backward
    s.label("afternoon")
    s.emit(b"\x0e\x11")                                           # bgm_stop
    s.image(b"\x22\x02" + string("BG_PARK") + value(0) +         # img3: kind 1 repeats the header's
            b"\x01" + string("") + b"\x04" + string("CH_AYA") + b"".join(value(k) for k in range(7)))
    s.image(b"\x24\x01" + value(0) + value(26) +                  # img4, rewritten to img1
            b"\x04" + string("FGMI18") + b"".join(value(k) for k in range(7)))
    s.image(b"\x24\x02" + value(0) + value(60) +                  # img4, two names
            b"\x01" + string("CH_AYA") + b"\x03" + string("") + b"".join(value(k) for k in range(6)))
    s.image(b"\x02" + string("EV_PARK") + b"".join(value(k) for k in range(15)))  # img5
    s.emit(b"\x0c\x10", string("ANM_LEAVES"), value(2))          # anime_play
    s.emit(b"\x17\x01", value(3))                                 # shake
    s.emit(b"\x67\x01", b"".join(value(k) for k in (0, 0, 0, 640, 480, 1, 0, 0)))  # pdt_copy
    s.emit(b"\x68\x01", b"".join(value(k) for k in (255, 255, 255, 4)))            # flash
    # A housekeeping block: 51 instructions of which two remain.
    s.jump_if(b"(" + comparison(0x38, 1, 1998) + b")", "afternoon")
    for _ in range(7):
        s.emit(b"\x19\x03")
    s.message("（つづく）")                                       # kept
    s.jump_if(b"(" + comparison(0x3a, 2, 0) + b"&" + comparison(0x36, 1998, 0) + b")", "afternoon")
    s.emit(b"\x0e\x03", string("BGM_EVENING"))                   # kept
    for _ in range(39):
        s.emit(b"\x6d\x03")
    s.jump("ending")
    # A flag test that the filters drop with the five instructions after it.
    s.jump_if(b"(" + comparison(0x37, 5, 1) + b")", "ending")
    s.emit(b"\x31\x02", b"\x73\x1d", value(1))
    s.emit(b"\x16\x01", value(2))                                 # jump2 meets "jump"
    s.emit(b"\x6d\x20")
    s.jump("ending")
    s.emit(b"\x16\x02", value(9))                                 # call2, kept
    s.jump("ending")
    s.label("aside")
    s.message("（ないしょのはなし）")
    s.emit(b"\x20\x01")                                           # return_local
    s.label("ending")
    s.emit(b"\x0e\x36", b"\x0e\x38")                               # wav_stop, wav_stop3
    s.emit(b"\x04\x01")                                           # msg_hide
    s.emit(b"\x60\x20")                                           # Terminate
    s.emit(b"\x00")
    return s.finish()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "demo.txt"), "wb") as f:
        f.write(build())


if __name__ == "__main__":
    main()
