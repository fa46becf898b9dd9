#!/usr/bin/env python3
"""Column sums of a grey image's level histogram, from numpy.

Usage: histogram_columns.py RAW LEVELS FIRST LAST

RAW holds two little-endian int32 (width, height) and then the samples,
little-endian uint16, row after row.  The histogram counts every level
0 .. LEVELS - 1.  The window FIRST .. LAST has n levels; a column of a
256-column plot sums g = max(1, n // 256) consecutive levels.  Prints the
peak (the largest sum of g levels over groups from level 0 across all
levels) and then, one a line, the sums of the window's columns (n // g
of them, at most 256).
"""
import sys

import numpy as np


def main():
    raw, levels, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    data = np.fromfile(raw, dtype="<u2", offset=8)
    hist = np.bincount(data.astype(np.int64), minlength=levels)[:levels]
    n = last - first + 1
    g = max(1, n // 256)
    whole = (levels // g) * g
    peak = int(hist[:whole].reshape(-1, g).sum(axis=1).max())
    if whole < levels:
        peak = max(peak, int(hist[whole:].sum()))
    window = hist[first:first + (n // g) * g].reshape(-1, g).sum(axis=1)
    print(peak)
    for s in window:
        print(int(s))


if __name__ == "__main__":
    main()
