#!/usr/bin/python3
"""Writes the seed files of the PerkinElmer TIM reader's fuzz target.

Usage: /usr/bin/python3 make_tim_seeds.py [CORPUS_DIR]

Each seed is a small set as the fuzz target reads it: the description
text, a NUL, the plane table text, a NUL, then the bytes every frame file
holds (a 6-byte header and the rows).  Sets of one and several groups,
8, 12 and 16 bits, a z stack with its plane table, the calibrated and the
z-count forms of line 1, and LF, CR and CR LF line ends.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtfile32_tim_fuzz", "corpus")


def description(groups, width, height, bits, first_line="", named=True, newline="\r\n"):
    lines = ["%d%s" % (2 * groups, first_line), str(width), str(height)]
    lines += ["0 0 group"] * groups
    for g in range(groups):
        lines.append("%g\t%d,0%s" % (1.5 * g, bits, (";%d" % (488 + g)) if named else ""))
    return newline.join(lines) + newline


def frame(width, height, bits):
    data = bytearray(b"HEADER")
    for i in range(width * height):
        v = (i * 37) & (0xFF if bits <= 8 else 0xFFF if bits <= 12 else 0xFFFF)
        data += bytes([v & 0xFF]) if bits <= 8 else bytes([v & 0xFF, v >> 8])
    return bytes(data)


def seed(text, zpo, width, height, bits):
    return text.encode() + b"\0" + zpo.encode() + b"\0" + frame(width, height, bits)


SEEDS = {
    "one_group_8": seed(description(1, 4, 3, 8), "", 4, 3, 8),
    "two_groups_12": seed(description(2, 5, 2, 12), "", 5, 2, 12),
    "three_groups_16_lf": seed(description(3, 3, 3, 16, newline="\n"), "", 3, 3, 16),
    "cr_lines": seed(description(2, 2, 2, 8, newline="\r"), "", 2, 2, 8),
    "z_form": seed(description(2, 3, 2, 8, " 0 0 3", named=False), "", 3, 2, 8),
    "z_stack_zpo": seed(description(2, 3, 2, 16, " 0 0 0 2 -1 um 0.25 0.5"),
                        "1.5\n2.5\n0\n0\n0\n0\n0\n3\n", 3, 2, 16),
    "calibrated": seed(description(1, 4, 4, 8, " 0 0 0 -1 nm 2 2"), "", 4, 4, 8),
    "sizes_uncalibrated": seed(description(2, 2, 3, 8, " 0 um 0.1 0.2"), "", 2, 3, 8),
    "twelve_groups": seed(description(12, 2, 2, 8), "", 2, 2, 8),
    "short_frames": seed(description(2, 6, 6, 16), "", 3, 3, 16) + b"\1",
}

os.makedirs(CORPUS, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(CORPUS, name), "wb") as f:
        f.write(data)
