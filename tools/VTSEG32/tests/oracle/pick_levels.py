#!/usr/bin/env python3
"""The levels a pick square takes, from numpy.

Reads an image as raw samples (width, height as two little-endian 16-bit
words, channels as one byte, then one byte a sample, row after row) and

    pick_levels.py RAW X Y SIZE [OLD_LO OLD_HI ...] -- [OTHER_LO OTHER_HI ...]

prints per channel "lo hi": the smallest and largest of numpy.unique of the
samples under the SIZE x SIZE square centred on (X, Y), cut to the image,
together with the old bounds of the channel when given (a defined class
keeps its range), and without the levels of the other classes (channel 0
only, inclusive ranges) for a one-channel image; "none" when no level is
left.
"""
import sys

import numpy as np


def main():
    args = sys.argv[1:]
    cut = args.index("--")
    raw, x, y, size = args[0], int(args[1]), int(args[2]), int(args[3])
    old = [int(v) for v in args[4:cut]]
    others = [int(v) for v in args[cut + 1:]]
    data = np.fromfile(raw, dtype=np.uint8)
    width = int(data[0]) | int(data[1]) << 8
    height = int(data[2]) | int(data[3]) << 8
    channels = int(data[4])
    a = data[5:5 + width * height * channels].reshape(height, width, channels).astype(np.int64)
    half = size // 2
    square = a[max(y - half, 0):min(y + half, height - 1) + 1, max(x - half, 0):min(x + half, width - 1) + 1, :]
    for ch in range(channels):
        levels = np.unique(square[:, :, ch])
        if old:
            levels = np.union1d(levels, np.array(old[2 * ch:2 * ch + 2]))
        if channels == 1:
            for k in range(0, len(others), 2):
                levels = levels[(levels < others[k]) | (levels > others[k + 1])]
        if levels.size == 0:
            print("none")
        else:
            print(int(levels.min()), int(levels.max()))


main()
