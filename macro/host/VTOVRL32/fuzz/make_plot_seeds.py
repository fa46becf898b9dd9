#!/usr/bin/python3
"""Writes the seed files of the macro plot fuzz target.

Usage: /usr/bin/python3 make_plot_seeds.py [CORPUS_DIR]

Each seed is a series of calls as the fuzz target reads them (plot_fuzz.cpp):
data of every value type for either axis, generated axes, ranges of every
mode, settings texts of every keyword, and the data text between them.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtovrl32_plot_fuzz", "corpus")
FORMATS = {0: "h", 1: "H", 2: "i", 3: "I", 4: "f", 5: "d"}
GENERATED, NO_ARRAY = 0x80, 0x40


def data(axis, kind, values, generated=False):
    flags = kind | (GENERATED if generated else 0)
    count = len(values) if not generated else values[2]
    given = values[:2] if generated else values
    return bytes([0, axis, flags]) + struct.pack("<H", count) + struct.pack("<%d%s" % (len(given), FORMATS[kind]), *given)


def range_(axis, kind, mode, low=0, high=0):
    return bytes([1, axis, kind, mode]) + struct.pack("<2" + FORMATS[kind], low, high)


def settings(text):
    raw = text.encode()
    return bytes([2]) + struct.pack("<H", len(raw)) + raw


def text():
    return bytes([3])


SEEDS = {
    "y_doubles": data(1, 5, [0.5, 2.25, -3.0, 1e10, 7.0]) + text(),
    "x_and_y_shorts": data(0, 0, [-5, 0, 5, 10]) + data(1, 1, [1, 65535, 2, 3]) + text(),
    "longs_and_floats": data(0, 2, [-100000, 3, 70000]) + data(1, 4, [0.125, 1e-7, -2.5]) + text(),
    "unsigned_longs": data(1, 3, [4000000000, 1, 2]) + text(),
    "generated_x": data(1, 5, [1.0, 4.0, 9.0, 16.0]) + data(0, 5, [0.0, 0.25, 4], True) + text(),
    "generated_integer_steps": data(0, 2, [10, 5, 6], True) + data(1, 0, [1, 2, 3, 4, 5, 6]) + text(),
    "longer_y_frees_x": data(0, 5, [1.0, 2.0]) + data(1, 5, [3.0, 4.0]) + data(1, 5, [5.0, 6.0, 7.0]) + text(),
    "other_type_frees_both": data(0, 0, [1, 2, 3]) + data(1, 0, [4, 5, 6]) + data(0, 4, [1.5, 2.5, 3.5]) + text(),
    "ranges": data(1, 5, [1.0, 2.0]) + range_(0, 5, 0, -1.0, 10.0) + range_(1, 2, 2, 5) + range_(1, 4, 3, 9.5)
    + range_(0, 0, 1) + text(),
    "settings_style": settings("title=Counts, grid=off, line, x tics=5, y tics=3, axis=on, frame") + text(),
    "settings_texts": settings("x label=Distance, y label=Intensity, legend=Profile, plot title=First, "
                               "line style=dashdot, plot=off, histogram") + text(),
    "settings_plots": settings("top plot=0, active plot=0, scattergram, bars=1, majortics, minortics=on, "
                               "labeltics=off") + text(),
    "empty_and_refused": data(1, 5, []) + data(2, 5, [1.0]) + bytes([0, 1, 1 | NO_ARRAY, 3, 0]) + settings("") + text(),
}


def main():
    os.makedirs(CORPUS, exist_ok=True)
    for name, seed in SEEDS.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
