#!/usr/bin/env python3
"""Writes the seed inputs of vtchrt_macro_request_fuzz: for every VtChrt
command a run that makes a 2D chart (id 1) and a 3D chart (position 0) and
then sends the command with good arguments, one with too few and one with
an argument of the wrong kind; and runs that fill an own data set, draw it
and export it.  The layout is the one macro_request_fuzz.cpp reads.

    python3 make_macro_seeds.py [corpus folder]
"""
import os
import struct
import sys

COMMANDS = [10020, 10040, 10050, 10060, 10070, 10080, 10090, 10100, 10110, 10120, 10130, 10140,
            10150, 10160, 10170, 10180, 10190, 10030, 10010, 10200, 0, 65535, 0x10000 + 10040]


def value(v):
    return bytes([0]) + struct.pack("<i", v)


def text(s):
    b = s.encode()
    return bytes([1, len(b)]) + b


def sized_text(s):
    b = s.encode()
    return bytes([2, len(b)]) + b


def block(b):
    return bytes([3]) + struct.pack("<H", len(b)) + b


def out(n):
    return bytes([4, n])


def request(number, *args, count=None):
    n = len(args) if count is None else count
    return bytes([COMMANDS.index(number), n]) + b"".join(args)


def dbl(v):
    return block(struct.pack("<d", v))


MAKE = (request(10040, text("chart"), value(0)) + request(10090, text("three"))
        + request(10020, value(1), value(0), value(0), dbl(1)))

# Good arguments of each command.
GOOD = {
    10020: [value(1), value(0), value(0), dbl(3)],
    10040: [text("T"), value(1)],
    10050: [value(1)],
    10060: [value(1), value(1)],
    10070: [value(1), value(70000), value(20)],
    10080: [value(1), value(300), value(200)],
    10090: [text("3D")],
    10100: [value(0)],
    10110: [value(0), value(1)],
    10120: [value(0), value(5), value(5)],
    10130: [value(0), value(200), value(100)],
    10140: [value(1)],
    10150: [value(0)],
    10160: [value(1), value(5), value(0), text("named")],
    10170: [value(1), value(0), value(0), value(3), block(struct.pack("<3d", 1.5, 2, 3))],
    10180: [value(1)],
    10190: [value(1), value(12), value(0), out(8)],
}


def seeds():
    yield "plain_unknown", MAKE + request(10030) + request(10200, value(1)) + request(65535, count=0xFF)
    for number, args in GOOD.items():
        yield "good_%d" % number, MAKE + request(number, *args)
        if len(args) > 0:
            yield "short_%d" % number, MAKE + request(number, *args[:-1])
        # The last argument of the wrong kind: a plain value for a block or
        # text, an output block of one byte for a value.
        last = args[-1]
        wrong = out(1) if last[0] == 0 else value(0x7FFF0000)
        yield "wrong_%d" % number, MAKE + request(number, *(args[:-1] + [wrong]))
    # An own data set: two series, values, names, X series, drawn, shown,
    # read back, exported to a file, appearance saved and loaded.
    fill = (MAKE + request(10020, value(1), value(0), value(0), dbl(2))
            + request(10020, value(1), value(34), value(0), dbl(1))
            + request(10170, value(1), value(1), value(1), value(2), block(struct.pack("<2f", 4, 5)))
            + request(10170, value(1), value(3), value(0), value(3), block(struct.pack("<3h", -1, 0, 7)))
            + request(10020, value(1), value(35), value(0), dbl(9))
            + request(10020, value(1), value(2), value(0), dbl(2))
            + request(10160, value(1), value(37), value(0), sized_text("X axis"))
            + request(10060, value(1), value(1)) + request(10180, value(1))
            + request(10190, value(1), value(27), value(0), out(8)))
    yield "own_data_drawn", fill
    yield "own_data_exported", fill + request(10160, value(1), value(30), value(2), text("data.csv"))
    yield "appearance_saved_loaded", (fill + request(10160, value(1), value(21), value(1), text("look.txt"))
                                      + request(10160, value(1), value(21), value(0), text("look.txt")))
    yield "shared_and_closed", (MAKE + request(10040, text("two"), value(0))
                                + request(10020, value(1), value(0), value(0), dbl(1))
                                + request(10020, value(2), value(4), value(0), dbl(1))
                                + request(10020, value(1), value(32), value(0), dbl(-3))
                                + request(10180, value(2)) + request(10060, value(2), value(65536)))
    yield "odd_flags", MAKE + request(10160, value(1), value(5), value(0),
                                      bytes([5]) + struct.pack("<I", 0x5000) + bytes([0]))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "vtchrt_macro_request_fuzz", "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
