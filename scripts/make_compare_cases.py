#!/usr/bin/env python3
"""Writes the scenario cases that scripts/windows-compare.sh runs through the
Linux and the Windows build of the converter.

    python3 scripts/make_compare_cases.py OUTDIR [--random N] [--seed S]

Every case is a folder OUTDIR/<case>/ holding the files the run starts with,
and one line of OUTDIR/cases.tsv:

    <case> TAB <arguments> TAB <windows>

<arguments> are the command-line arguments joined with '|' (empty: none).
<windows> is '=' when the Windows program gets the same arguments, '\\'
when it gets them with every '/' turned into '\\' (its banner and messages
then show '\\' where the Linux ones show '/'), or '.' when a file name ends
in '.', which Windows drops: its copy of the file goes without the '.'.

The cases cover every instruction family, the operand encodings, the line
rewrites and the sequence filters, the error stops and the assertion stops,
the derivation of the output name, and file and folder names in Japanese;
seeded random instruction streams and damaged copies add breadth.
"""
import argparse
import os
import random
import struct

import scenario_bytes
from scenario_bytes import comparison, formatted, string, strref, value, values, var

HEADER_WORD = 1  # the code starts at 4 * 1 + 99 = 103


class Scene(scenario_bytes.Scene):
    """A compare case's scene: header word 1, and the end instruction unless
    told otherwise."""

    def __init__(self, header_word=HEADER_WORD):
        super().__init__(header_word, magic=b"compare scene\x00")

    def finish(self, end=True):
        return super().finish(end=end)


# Instruction families ------------------------------------------------------

def messages():
    s = Scene()
    s.message("＊Ａ「おはよう。きょうもいいてんきだね」")
    s.emit(b"\x01")
    s.message("【】＊Ｂさん、あさごはんは？")
    s.emit(b"\x02\x01", b"\x02\x02", b"\x03", b"\x04\x01")
    s.message("2かいから、おかあさんの声がする。")
    s.message("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん")
    s.message("Aあいう")        # an odd start: the kana pairs lie off the grid
    s.emit(b"\xff", string("ｱｲｳ半角とＡＢＣ"))
    s.emit(b"\xfe", strref(7), b"\xff", strref(42))
    s.message("")
    s.emit(b"\xfe", b"\x41\x81\x82\xb1\x00")   # a pair that does not start a character
    s.emit(b"\xfe", b"\x81\x5c\x95\x5c\x83\x5c\x00")  # trail bytes 0x5c
    return s.finish()


def skipped():
    s = Scene()
    s.emit(b"\x31\x02", b"\x63\x20\x07", value(21))
    s.emit(b"\x6d\x02", values(1, 2, 3), b"\x6d\x03", b"\x6d\x20", b"\x6d\x21")
    s.emit(b"\x73\x1d", value(1), b"\x73\x2d", var(9))
    s.emit(b"\x60\x02", value(1), b"\x60\x03", value(2))
    for sub in (0x30, 0x31, 0x35, 0x36, 0x37):
        s.emit(bytes([0x60, sub]), values(sub, 2))
    s.emit(b"\x64\x15", values(*range(9)), b"\x65")
    s.emit(b"\x67\x02", values(*range(9)), b"\x67\x11", values(4, 5))
    s.emit(b"\x0b\x30", b"\x0b\x31", value(1), b"\x0b\x33", var(3))
    s.emit(b"\x0c\x21")
    for sub in (0x03, 0x10, 0x11, 0x13):
        s.emit(bytes([0x19, sub]))
    s.message("（おわり）")
    return s.finish()


def item(kind, name, *vals):
    return bytes([kind]) + string(name) + values(*vals)


def graphics():
    s = Scene()
    for sub in (0x01, 0x03, 0x05):
        s.emit(b"\x0b", bytes([sub]), string("BG_%02X" % sub), value(sub * 100))
    s.emit(b"\x0b\x01", strref(12), var(4))
    for sub in (0x02, 0x04, 0x06):
        s.emit(b"\x0b", bytes([sub]), string("EV_%02X" % sub), values(*range(15)))
    s.emit(b"\x0b\x10", string("DAYS"), value(3))
    s.emit(b"\x0b\x10", string("OTHER"), value(3))
    s.emit(b"\x0b\x22\x04", string("BG_PARK"), value(0),
           item(1, ""), item(2, "CH_A", 77), item(3, "", *range(6)), item(4, "CH_B", *range(7)))
    s.emit(b"\x0b\x22\x00", string("EMPTY"), value(0))
    s.emit(b"\x0b\x24\x04", value(0), value(60),
           item(1, "CH_C"), item(2, "", 5), item(3, "CH_D", *range(6)), item(4, "", *range(7)))
    s.emit(b"\x0b\x24\x01", value(0), value(26), item(4, "FGMI18", *range(7)))
    s.emit(b"\x0b\x24\x01", value(0), var(8), item(2, "X", var(1)))
    s.emit(b"\x0c\x10", string("ANM_LEAVES"), value(2))
    s.emit(b"\x13\x01", value(20), b"\x17\x01", value(3))
    s.emit(b"\x67\x01", values(0, 0, 0, 640, 480, 1, 0, 0))
    s.emit(b"\x67\x01", value(1), var(2), values(3, 4, 5, 6, 7, -8))
    s.emit(b"\x68\x01", values(255, 255, 255, 4))
    return s.finish()


def sound():
    s = Scene()
    s.emit(b"\x0e\x01", string("BGM01"), b"\x0e\x03", string("BGM02"))
    s.emit(b"\x0e\x10", value(1500), b"\x0e\x11")
    s.emit(b"\x0e\x30", string("SE_DOOR"), b"\x0e\x30", strref(3))
    s.emit(b"\x0e\x36", b"\x0e\x38")
    s.emit(b"\x19\x01", value(500), b"\x19\x02", value(300), var(5))
    s.emit(b"\x19\x04", value(-1), b"\x19\x05", var(6), var(7))
    return s.finish()


def branches():
    s = Scene()
    s.label("top")
    # Each code after another comparison: a line that begins "jump1 ( == b"
    # would start a filter sequence.
    for code in range(0x36, 0x56):
        s.jump_if(b"(" + comparison(0x3a, 0, 0) + b"&" + comparison(code, code, -code) + b")", "top")
    s.jump_if(b"(" + comparison(0x3b, 1, 2) + b"&(" + comparison(0x49, 3, 4) + b"'" + comparison(0x44, 5, 6) + b"))", "fwd")
    s.jump_if(b"(" + comparison(0x3b, var(9), var(10)) + b"\x01\x02)", "fwd")  # other bytes are skipped
    s.label("mid")
    s.call("sub")
    s.jump("fwd")
    s.emit(b"\x16\x01", value(2), b"\x16\x02", var(9))
    s.label("fwd")
    s.message("「ねえ、きいて」")
    s.jump("mid")
    s.label("sub")
    s.emit(b"\x20\x01", b"\x20\x02")
    return s.finish()


def variables():
    s = Scene()
    for op in list(range(0x37, 0x3a, 2)) + list(range(0x3b, 0x44)) + list(range(0x49, 0x52)):
        s.emit(bytes([op]), value(op + 20), value(op - 0x50))
    s.emit(b"\x3b", var(30), var(31))
    s.emit(b"\x58\x01", value(2), b"\x22\x00", formatted("話しかける"), formatted("＊Ｂを", "よぶ", 4), b"\x23")
    s.emit(b"\x58\x02", var(2), b"\x22", b"\x10\x03", value(5), b"\xfe", string("x"), b"\x00", b"\x23")
    s.emit(b"\x58\x01", value(0), b"\x01")                # no options
    s.emit(b"\x58\x01", value(1), b"\x22", b"\x10\x03", value(5), b"\x10\x07\xfe", string("あ"), b"\x00", b"\x23")
    s.emit(b"\x59\x01", value(3), string("タロウ"), b"\x59\x01", value(4), strref(3))
    s.emit(b"\x59\x02", value(4), value(3))
    s.emit(b"\x5b\x01", value(30), values(1, 2, -3), var(4), b"\x00")
    s.emit(b"\x5b\x01", value(40), b"\x00")
    s.emit(b"\x5c\x01", values(100, 2000, 1), b"\x5c\x02", values(100, 1999, 2), b"\x5c\x02", value(1), var(2), value(3))
    s.emit(b"\x60\x04", formatted("第一話　", "はじまり", 9))
    s.emit(b"\x60\x20")
    return s.finish()


def value_encodings():
    s = Scene()
    for n in (0, 1, 15, 16, 255, 4095, 4096, 65535, 1 << 20, 0x7FFFFFFF, -1, -16, -2147483648):
        s.emit(b"\x19\x01", value(n))
    for length in range(1, 8):
        s.emit(b"\x19\x01", value(0x0FEDCBA9, length=length))
        s.emit(b"\x19\x01", value(0x0FEDCBA9, variable=True, length=length))
    s.emit(b"\x19\x01", b"\x7f" + b"\xff" * 6)   # the high bits fall off the top
    return s.finish()


def filters():
    s = Scene()
    s.label("a")
    s.jump_if(b"(" + comparison(0x38, 1, 1998) + b")", "a")
    for _ in range(7):
        s.emit(b"\x19\x03")
    s.message("（つづく）")
    s.jump_if(b"(" + comparison(0x3a, 2, 0) + b"&" + comparison(0x36, 1998, 0) + b")", "a")
    s.emit(b"\x0e\x03", string("BGM_EVENING"))
    for _ in range(39):
        s.emit(b"\x6d\x03")
    s.jump("z")
    s.jump_if(b"(" + comparison(0x37, 1994, 1) + b")", "z")
    s.jump_if(b"(" + comparison(0x37, 1995, 1) + b")", "z")
    s.jump_if(b"(" + comparison(0x37, 5, 1) + b")", "z")
    s.emit(b"\x31\x02", b"\x73\x1d", value(1))
    s.emit(b"\x16\x01", value(2))
    s.emit(b"\x6d\x20")
    s.jump("z")
    for op, a, b in ((0x37, 1, 1), (0x3b, 0, 0), (0x3b, 10, 4), (0x3b, 11, 4), (0x3c, 0, 1)):
        s.emit(bytes([op]), value(a), value(b))
    s.label("z")
    s.emit(b"\x60\x20")
    return s.finish()


def empty_code():
    return Scene().finish()


def end_in_sequence():
    """An end instruction among the discarded ones of a sequence: the
    sequence runs on past it."""
    s = Scene()
    s.label("a")
    s.jump_if(b"(" + comparison(0x38, 1, 1998) + b")", "a")
    s.emit(b"\x19\x03" * 3, b"\x00", b"\x19\x03" * 3)
    s.message("（つづく）")
    s.jump_if(b"(" + comparison(0x3a, 2, 0) + b"&" + comparison(0x36, 1998, 0) + b")", "a")
    s.emit(b"\x0e\x11", b"\x6d\x03" * 39)
    s.jump("a")
    return s.finish(end=False)


def jumps_patched_many():
    s = Scene()
    s.label("a")
    for k in range(300):
        s.jump("a" if k % 2 else "b")
        s.message("ぎょう%d" % k)
    s.label("b")
    return s.finish()


# Error stops and assertion stops ---------------------------------------------

def stop_cases():
    def with_prefix(*parts, end=True):
        s = Scene()
        s.message("まえのぎょう")
        s.jump("t")
        s.label("t")
        s.emit(*parts)
        return s.finish(end=end)

    header = bytearray(Scene().finish())
    short_header = bytes(header[:27])
    outside = bytearray(header)
    outside[24:28] = struct.pack("<I", 0x20000000)  # 4 * word + 99 is negative
    wraps = bytearray(header)
    wraps[24:28] = struct.pack("<I", 0x40000000)  # 4 * word wraps to 0: the code starts at 99
    code_start_at_end = bytes(header[:103])
    cases = {
        "error_opcode": with_prefix(b"\x05"),
        "error_opcode_ff_range": with_prefix(b"\x66"),
        "error_subopcode": with_prefix(b"\x0e\x02"),
        "error_subopcode_d58": with_prefix(b"\x58\x03"),
        "error_subopcode_d5b": with_prefix(b"\x5b\x02", value(1), b"\x00"),
        "error_assignment_opcode": with_prefix(b"\x56", values(1, 2)),
        "error_string_index": with_prefix(b"\xfe", strref(100)),
        "error_string_index_negative": with_prefix(b"\x0e\x30", strref(-1)),
        "error_condition_x": with_prefix(b"\x15(", comparison(0x3b, 1, 1), b"X)"),
        "error_formatted_28": with_prefix(b"\x60\x04\xfe", string("a"), b"\x28\x00"),
        "error_image_kind": with_prefix(b"\x0b\x22\x01", string("A"), value(0), item(5, "B")),
        "error_list_length0": with_prefix(b"\x5b\x01", value(1), b"\x05\x00"),
        "error_value_length0": with_prefix(b"\x19\x01\x09"),  # takes no byte: 0x09 is the next opcode
        "error_short_read": with_prefix(b"\x67\x01", values(1, 2, 3), end=False),
        "error_unterminated": with_prefix(b"\xfe\x82\xa0abc", end=False),
        "error_no_end": with_prefix(b"\x01", end=False),
        "error_short_header": short_header,
        "error_code_start_outside": bytes(outside),
        "error_code_start_at_end": code_start_at_end,
        "code_start_wraps": bytes(wraps),
        "error_empty_file": b"",
    }
    # A jump into the middle of an instruction.
    s = Scene()
    s.jump(1)
    s.message("あいう")
    cases["assert_target_inside"] = s.finish()
    # A skipped instruction that should have printed nothing.
    s = Scene()
    s.label("a")
    s.jump_if(b"(" + comparison(0x37, 7, 1) + b")", "a")
    s.message("でてはいけない")
    cases["assert_skip_empty"] = s.finish()
    # A skipped instruction that should have been a jump.
    s = Scene()
    s.label("a")
    s.jump_if(b"(" + comparison(0x37, 7, 1) + b")", "a")
    s.emit(b"\x31\x02", b"\x73\x1d", value(1), b"\x19\x01", value(1))
    cases["assert_skip_signature"] = s.finish()
    # More jumps than the fix-up list holds.
    s = Scene()
    s.label("a")
    for _ in range(10001):
        s.jump("a")
    cases["assert_jump_list_full"] = s.finish()
    # More instructions than the address map holds (10 MB, 20 MB of output).
    s = Scene()
    s.emit(b"\x01" * 10000001)
    cases["assert_address_map_full"] = s.finish()
    return cases


# Random streams ---------------------------------------------------------------

def random_value(rng):
    roll = rng.random()
    if roll < 0.15:
        return var(rng.randrange(0, 3000))
    if roll < 0.25:
        return value(rng.randrange(-2 ** 31, 2 ** 31))
    if roll < 0.3:  # a longer field than needed; length 0 would take no byte
        return value(rng.randrange(0, 1 << 28), length=rng.randrange(1, 8))
    return value(rng.randrange(0, 2000))


def random_text(rng, reference=True):
    if reference and rng.random() < 0.1:
        return strref(rng.randrange(0, 100 if rng.random() < 0.98 else 200))
    chars = "あいうえおかがきくぱぴぷんゃゅょっ漢字カタカナＡＢ＊【】「」ABC012 ｱｲ"
    return string("".join(rng.choice(chars) for _ in range(rng.randrange(0, 12))))


def random_formatted(rng, least=0):
    out = b""
    for _ in range(rng.randrange(least, 4)):
        kind = rng.randrange(4)
        if kind == 0:
            out += b"\xfd" + value(rng.randrange(0, 100))
        elif kind == 1:
            out += b"\x10\x03" + value(rng.randrange(100)) if rng.random() < 0.5 else b"\x10\x05"
        else:
            out += b"\xfe" + random_text(rng, reference=False)
    return out + b"\x00"


def random_condition(rng, depth=0):
    parts = [b"("]
    for k in range(rng.randrange(1, 4)):
        if k:
            parts.append(rng.choice((b"&", b"'")))
        if depth < 2 and rng.random() < 0.2:
            parts.append(random_condition(rng, depth + 1))
        else:
            parts.append(bytes([rng.randrange(0x36, 0x56)]) + random_value(rng) + random_value(rng))
    parts.append(b")")
    return b"".join(parts)


def random_scene(rng, count):
    s = Scene(header_word=rng.randrange(0, 4))
    labels = ["L%d" % k for k in range(count)]
    V = lambda n=1: b"".join(random_value(rng) for _ in range(n))
    T = lambda: random_text(rng)
    F = lambda least=0: random_formatted(rng, least)
    makers = [
        lambda: s.emit(b"\xfe", T()),
        lambda: s.emit(rng.choice((b"\x01", b"\x03", b"\x02\x01", b"\x04\x01"))),
        lambda: s.emit(b"\x0b", bytes([rng.choice((1, 3, 5))]), T(), V()),
        lambda: s.emit(b"\x0b", bytes([rng.choice((2, 4, 6))]), T(), V(15)),
        lambda: s.emit(b"\x0b\x10", rng.choice((string("DAYS"), T())), V()),
        lambda: s.emit(b"\x0b\x22", bytes([n := rng.randrange(0, 4)]), T(), V(),
                       *[bytes([k := rng.randrange(1, 5)]) + T() + V((0, 0, 1, 6, 7)[k]) for _ in range(n)]),
        lambda: s.emit(b"\x0b\x24", bytes([n := rng.randrange(0, 4)]), V(2),
                       *[bytes([k := rng.randrange(1, 5)]) + T() + V((0, 0, 1, 6, 7)[k]) for _ in range(n)]),
        lambda: s.emit(b"\x0c\x10", T(), V()),
        lambda: s.emit(b"\x0e", bytes([rng.choice((1, 3, 0x30))]), T()),
        lambda: s.emit(b"\x0e\x10", V()),
        lambda: s.emit(b"\x0e", bytes([rng.choice((0x11, 0x36, 0x38))])),
        lambda: s.emit(b"\x13\x01", V()),
        lambda: s.emit(b"\x17\x01", V()),
        lambda: s.emit(b"\x19", bytes([sub := rng.choice((1, 2, 3, 4, 5, 0x10))]), V({1: 1, 2: 2, 4: 1, 5: 2}.get(sub, 0))),
        lambda: s.jump_if(random_condition(rng), rng.choice(labels)),
        lambda: s.jump(rng.choice(labels)),
        lambda: s.call(rng.choice(labels)),
        lambda: s.emit(b"\x16", bytes([rng.choice((1, 2))]), V()),
        lambda: s.emit(b"\x20", bytes([rng.choice((1, 2))])),
        lambda: s.emit(bytes([rng.choice([0x37, 0x39] + list(range(0x3b, 0x44)) + list(range(0x49, 0x52)))]), V(2)),
        lambda: s.emit(b"\x58", bytes([rng.choice((1, 2))]), V(), b"\x22", b"\x00" if rng.random() < 0.5 else b"",
                       *[F(1) for _ in range(rng.randrange(1, 4))], b"\x23"),
        lambda: s.emit(b"\x59\x01", V(), T()),
        lambda: s.emit(b"\x59\x02", V(2)),
        lambda: s.emit(b"\x5b\x01", V(), *[random_value(rng) for _ in range(rng.randrange(0, 5))], b"\x00"),
        lambda: s.emit(b"\x5c", bytes([rng.choice((1, 2))]), V(3)),
        lambda: s.emit(b"\x60\x04", F()),
        lambda: s.emit(b"\x60", bytes([rng.choice((0x30, 0x31, 0x35, 0x36, 0x37))]), V(2)),
        lambda: s.emit(b"\x63\x20\x01", V()),
        lambda: s.emit(b"\x67\x01", V(8)),
        lambda: s.emit(b"\x68\x01", V(4)),
        lambda: s.emit(b"\x6d", bytes([rng.choice((3, 0x20, 0x21))])),
        lambda: s.emit(b"\x73", bytes([rng.choice((0x1d, 0x2d))]), V()),
        lambda: s.emit(b"\x31\x02"),
    ]
    for name in labels:
        s.label(name)
        rng.choice(makers)()
    return s.finish()


def damaged(rng, image):
    """A copy with a few bytes changed after the header, or cut short."""
    data = bytearray(image)
    if rng.random() < 0.3:
        return bytes(data[:rng.randrange(110, len(data))])
    for _ in range(rng.randrange(1, 4)):
        data[rng.randrange(103, len(data))] = rng.randrange(256)
    return bytes(data)


# Cases ------------------------------------------------------------------------

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("--random", type=int, default=40, help="random streams and damaged copies")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--demo", help="a sample scenario to add as a case")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    lines = []

    def case(name, files, arguments, windows="="):
        os.makedirs(os.path.join(args.outdir, name), exist_ok=True)
        for rel, data in files.items():
            if data is None:
                os.makedirs(os.path.join(args.outdir, name, rel), exist_ok=True)
            else:
                write(os.path.join(args.outdir, name, rel), data)
        lines.append("%s\t%s\t%s" % (name, "|".join(arguments), windows))

    families = {
        "messages": messages, "skipped": skipped, "graphics": graphics, "sound": sound,
        "branches": branches, "variables": variables, "values": value_encodings,
        "filters": filters, "empty_code": empty_code, "end_in_sequence": end_in_sequence,
        "jumps_many": jumps_patched_many,
    }
    if args.demo:
        with open(args.demo, "rb") as f:
            case("demo", {"demo.txt": f.read()}, ["demo.txt"])
    for name, build in families.items():
        case(name, {"scene.txt": build()}, ["scene.txt"])
    for name, image in stop_cases().items():
        case(name, {"scene.txt": image}, ["scene.txt"])

    scene = graphics()
    # The output name and the command line.
    case("name_two_dots", {"a.b.c": scene}, ["a.b.c"])
    case("name_trailing_dot", {"scene.": scene}, ["scene."], ".")
    case("name_no_dot", {"scene": scene}, ["scene"])
    case("name_no_dot_missing", {}, ["scene"])
    case("name_missing_file", {}, ["nothing.txt"])
    case("name_folder", {"folder.txt": None}, ["folder.txt"])
    case("name_itself", {"scene.dat": scene}, ["scene.dat"])
    case("name_output_is_folder", {"scene.txt": scene, "scene.dat": None}, ["scene.txt"])
    case("name_overwrites_output", {"scene.txt": scene, "scene.dat": b"old output\n" * 50}, ["scene.txt"])
    case("name_space", {"my scene.txt": scene}, ["my scene.txt"])
    case("name_dot_folder", {"work.dir/scene.txt": scene}, ["work.dir/scene.txt"])
    case("name_dot_folder_backslash", {"work.dir/scene.txt": scene}, ["work.dir/scene.txt"], "\\")
    case("name_dot_prefix_backslash", {"scene.txt": scene}, ["./scene.txt"], "\\")
    case("name_deep_backslash", {"a.b/c.d/scene.v2.txt": scene}, ["a.b/c.d/scene.v2.txt"], "\\")
    case("argc_none", {}, [])
    case("argc_two", {"scene.txt": scene}, ["scene.txt", "scene.txt"])
    # Many files in one run: messages in argument order, a shared output,
    # the output folder, and wildcards that the Windows program expands
    # itself (marked '*': the Linux side gets them expanded by the shell).
    broken = stop_cases()["error_opcode"]
    case("batch_many", {"a.txt": scene, "b.txt": broken, "folder.txt": None, "x.TXT": messages(),
                        "x.TXT.bak": scene, "x.dat": b"old output\n"},
         ["-j", "4", "a.txt", "b.txt", "missing.txt", "folder.txt", "x.TXT", "x.TXT.bak", "a.txt"])
    case("batch_output_folder", {"a.txt": scene, "work.dir/b.txt": messages(), "c.dat": scene},
         ["-j", "2", "-d", "out/sub", "a.txt", "work.dir/b.txt", "c.dat"])
    case("batch_no_partial", {"b.txt": broken, "b.dat": b"previous\n", "a.txt": scene},
         ["-j2", "--no-partial", "b.txt", "a.txt"])
    case("batch_wildcards", {"s1.TXT": scene, "s2.TXT": messages(), "s10.TXT": broken,
                             "other.txt": scene, ".hidden.TXT": scene, "sub/t.TXT": scene},
         ["-j", "3", "*.TXT", "s?.TXT", "sub/*"], "*")
    # File and folder names in Japanese; 表 and ソ end in the byte 0x5c in
    # Shift_JIS, 第1.5話 puts a '.' in the folder.
    case("japanese", {"シナリオ/第一話.txt": messages()}, ["シナリオ/第一話.txt"])
    case("japanese_backslash", {"シナリオ/第一話.txt": messages()}, ["シナリオ/第一話.txt"], "\\")
    case("japanese_5c", {"ソース/表.txt": scene}, ["ソース/表.txt"], "\\")
    case("japanese_dot_folder", {"第1.5話/シーン.txt": scene}, ["第1.5話/シーン.txt"], "\\")
    case("japanese_error_stop", {"シナリオ/壊れた.txt": stop_cases()["error_opcode"]}, ["シナリオ/壊れた.txt"])
    case("japanese_no_dot", {"シナリオ": scene}, ["シナリオ"])
    case("japanese_missing", {}, ["ないファイル.txt"])

    for k in range(args.random):
        image = random_scene(rng, rng.randrange(5, 120))
        case("random_%02d" % k, {"scene.txt": image}, ["scene.txt"])
        case("damaged_%02d" % k, {"scene.txt": damaged(rng, image)}, ["scene.txt"])

    with open(os.path.join(args.outdir, "cases.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
