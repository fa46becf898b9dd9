#!/usr/bin/python3
"""Writes the seed files of the clipboard image readers' fuzz target.

Usage: /usr/bin/python3 make_clipboard_seeds.py [CORPUS_DIR]

Each seed is one byte choosing the reader (0: the serialised image another
running copy of the program writes, 1: a packed device-independent bitmap)
followed by the block.  Serialised images of every type (bilevel, grey 8,
12 and 16, palette with its colour table, colour 24, 36 and 48, floating
point, two frames); bitmaps of 1, 4, 8, 16, 24 and 32 bits, bottom-up and
top-down.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtwin32_clipboard_fuzz", "corpus")

# type: (channels, bytes per sample); bilevel packs 8 pixels a byte.
TYPES = {1: (1, 1), 2: (1, 1), 3: (3, 1), 4: (1, 2), 5: (1, 4), 6: (1, 2), 8: (3, 2), 9: (3, 2)}


def row_bytes(width, kind):
    if kind == 0:
        return (width + 7) // 8
    channels, sample = TYPES[kind]
    return width * channels * sample


def serialised(kind, width, height, frames=1, dpm=3780):
    rb = row_bytes(width, kind)
    table = 1 if kind == 2 else 0
    out = b"VTIMAGE1" + struct.pack("<9I", kind, width, height, frames, rb, table, dpm, dpm, 0)[:32]
    if table:
        out += bytes((i * 3 + c) & 0xFF for i in range(256) for c in range(3))
    out += bytes((i * 37 + 11) & 0xFF for i in range(rb * height * frames))
    return b"\0" + out


def dib(width, height, bits, colours=0, top_down=False, compression=0, masks=b""):
    stride = ((width * bits + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, compression,
                         stride * height, 2835, 2835, colours, 0)
    table = b"".join(struct.pack("<BBBB", (i * 5) & 0xFF, (i * 3) & 0xFF, i & 0xFF, 0) for i in range(colours))
    pixels = bytes((i * 29 + 3) & 0xFF for i in range(stride * height))
    return b"\1" + header + masks + table + pixels


SEEDS = {
    "image_bilevel_9x2": serialised(0, 9, 2),
    "image_grey_2x2": serialised(1, 2, 2),
    "image_palette_2x1": serialised(2, 2, 1),
    "image_rgb_2x2": serialised(3, 2, 2),
    "image_grey12_3x1": serialised(4, 3, 1),
    "image_float_1x1": serialised(5, 1, 1),
    "image_grey16_3x2": serialised(6, 3, 2),
    "image_rgb36_1x1": serialised(8, 1, 1),
    "image_rgb48_2x1": serialised(9, 2, 1),
    "image_grey_two_frames": serialised(1, 2, 2, frames=2),
    "dib_1bit_9x2": dib(9, 2, 1, colours=2),
    "dib_4bit_3x2": dib(3, 2, 4, colours=16),
    "dib_8bit_2x2": dib(2, 2, 8, colours=256),
    "dib_16bit_2x1": dib(2, 1, 16),
    "dib_24bit_3x2": dib(3, 2, 24),
    "dib_24bit_top_down": dib(3, 2, 24, top_down=True),
    "dib_32bit_2x2": dib(2, 2, 32),
    "dib_32bit_bitfields": dib(2, 2, 32, compression=3, masks=struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)),
}

os.makedirs(CORPUS, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(CORPUS, name), "wb") as f:
        f.write(data)
