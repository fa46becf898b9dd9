#!/usr/bin/python3
"""Writes the seed files of the PIC calibration block's fuzz target.

Usage: /usr/bin/python3 make_picheader_seeds.py [CORPUS_DIR]

Each seed is the start of a file: the 256-byte block ("DISK PARAMETERS",
magnification, 1 / pixel size, unit code, width - 1, height - 1) and some
bytes of rows.  Every unit code, magnifications above 1, below 1 and
negative, and blocks the reader refuses (unknown unit, a size of 0 or not
a number, a short file, no signature).
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtfile32_picheader_fuzz", "corpus")


def block(magnification, per_pixel, code, width=64, height=48, signature=b"DISK PARAMETERS\0"):
    b = bytearray(256)
    b[0:16] = signature
    b[16:24] = struct.pack("<ff", magnification, per_pixel)
    b[24] = code
    b[36:40] = struct.pack("<HH", width - 1, height - 1)
    return bytes(b) + b"pixels"


SEEDS = {
    "micrometre_10x": block(10.0, 2.0, 1),
    "millimetre_4x": block(4.0, 400.0, 2),
    "minch_20x": block(20.0, 0.75, 3),
    "inch_1x": block(1.0, 96.0, 4),
    "metre_100x": block(100.0, 1e6, 5),
    "kilometre_2x": block(2.0, 1e9, 6),
    "magnification_below_one": block(0.5, 8.0, 1),
    "magnification_negative": block(-40.0, 3.0, 2),
    "unknown_unit": block(10.0, 2.0, 7),
    "no_pixel_size": block(10.0, 0.0, 1),
    "pixel_size_nan": block(10.0, float("nan"), 1),
    "short_file": block(10.0, 2.0, 1)[:255],
    "no_signature": block(10.0, 2.0, 1, signature=b"DISK PARAMETRES\0"),
}


def main():
    os.makedirs(CORPUS, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
