#!/usr/bin/python3
"""Writes the seed files of the QED Imaging reader's fuzz target.

Usage: /usr/bin/python3 make_qed_seeds.py [CORPUS_DIR]

Each seed is a small set as the fuzz target reads it, its files joined by
"\\nQED\\n": (an experiment file,) the result file, the image manager, the
z-stack file and one 8-bit TIFF plane.  Both byte orders, one and two
channels, manager versions 4 and 3, with and without a z-stack file, raw
frames, an experiment of one result, and colour sets (the colour set and
its channel image).
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtfile32_qed_fuzz", "corpus")
SEP = b"\nQED\n"


def put(buf, at, fmt, value, big):
    struct.pack_into((">" if big else "<") + fmt, buf, at, value)


def result(big, several=False, raw=False, version=4):
    b = bytearray(2896)
    b[0:4] = b"rslt" if big else b"tlsr"
    put(b, 4, "I", version, big)
    b[858] = 1 if several else 0
    b[1173] = 1 if raw else 0
    return bytes(b)


def manager(big, width=4, height=2, times=1, channels=1, z=1, version=4, names=()):
    b = bytearray(5520 if big else 5536)

    def m(at):
        return at - 16 if big and at >= 88 else at

    put(b, 4, "I", version, big)
    put(b, 20, "i", times, big)
    put(b, m(88), "i", channels, big)
    put(b, m(116), "i", width, big)
    put(b, m(120), "i", height, big)
    put(b, m(128), "i", 8, big)
    put(b, m(5328), "i", z, big)
    put(b, m(5512), "f", 20.0, big)
    for s, name in enumerate(names):
        at = m(4240 + 33 * s) if version == 4 else m(3728 + 64 * s)
        b[at:at + len(name)] = name.encode()
        put(b, m(5332 + 2 * s), "h", 500 + s, big)
    return bytes(b)


def zstack(big, z=1):
    b = bytearray(1456 if big else 1464)
    put(b, 28, "i", 1, big)
    put(b, 32, "i", z, big)
    put(b, 40, "d", 0.5, big)
    b[886] = 1
    b[888] = 1
    return bytes(b)


def tiff(width=4, height=2):
    pixels = bytes((x * 40 + y) & 0xFF for y in range(height) for x in range(width))
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 8), (277, 3, 1, 1), (278, 3, 1, height), (279, 4, 1, len(pixels))]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3
                                                         else struct.pack("<I", value))
    ifd += struct.pack("<I", 0)
    return b"II*\0" + struct.pack("<I", 8 + len(pixels)) + pixels + ifd


def experiment():
    b = bytearray(1176 + 2049 * 64)
    b[0:4] = b"wpxe"
    put(b, 4, "I", 2, False)
    b[1176:1176 + 8] = b"fuzz.qrs"
    return bytes(b)


def colour_set(big, slots=((255, 0, 0), (0, 255, 0), (0, 0, 255)), composite=True):
    b = bytearray(6828 if big else 6840)
    b[0:4] = b"Qcol" if big else b"locQ"
    shift = 4 if big else 0
    for s, colour in enumerate(slots):
        b[52 + s] = 1
        name = b"fuzz.tif"
        b[3744 + 256 * s - shift:3744 + 256 * s - shift + len(name)] = name
        for k, v in enumerate(colour):
            put(b, 16 + 6 * s + 2 * k, "H", v << 8, big)
    b[2204 - shift] = 1 if composite else 0
    return bytes(b)


def main():
    os.makedirs(CORPUS, exist_ok=True)
    seeds = {
        "le_plain": [result(False), manager(False), zstack(False), tiff()],
        "be_plain": [result(True), manager(True), zstack(True), tiff()],
        "le_no_zstack": [result(False), manager(False), b"", tiff()],
        "le_two_times": [result(False), manager(False, times=2), zstack(False), tiff()],
        "le_channels": [result(False, several=True), manager(False, channels=2, names=("fuzz_A", "fuzz_B")),
                        zstack(False), tiff()],
        "be_channels_v3": [result(True, several=True, version=3),
                           manager(True, channels=2, version=3, names=("fuzz_A", "fuzz_B")), zstack(True), tiff()],
        "le_z_stack": [result(False), manager(False, z=2), zstack(False, z=2), tiff()],
        "le_raw": [result(False, raw=True), manager(False), b"", tiff()],
        "colours_le": [colour_set(False), tiff()],
        "colours_be_two": [colour_set(True, slots=((128, 0, 0), (0, 255, 0)), composite=False), tiff()],
        "experiment": [experiment(), result(False), manager(False), zstack(False), tiff()],
    }
    for name, parts in seeds.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(SEP.join(parts))


if __name__ == "__main__":
    main()
