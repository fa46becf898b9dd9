#!/usr/bin/env python3
"""The seeds of the automatic classification, computed with NumPy and SciPy.

    class_seeds.py INPUT

INPUT holds cases, each a line "M N K" followed by M lines of N values
(one measurement a line).  For each case prints a line "classes P" and P
lines "mean_0 .. mean_(M-1) sd_0 .. sd_(M-1)", the classes ordered by their
first mean.

Written from the rule, not from the program: each measurement is scaled to
15 units (scale 1 when all values are equal) and counted in a grid of 16
cells an axis; for radius r = 0..3 the counts are box-averaged over
(2r+1)^M cells clipped at the edges (scipy.ndimage.convolve of the counts
and of ones, mode 'constant'), a cell is a peak when its average exceeds the
average of the averages over the box of radius r+1, and touching peak cells
(diagonals too) are one region (scipy.ndimage.label, numbered in scan order
of the flat cell index c0 + 16 c1 + 256 c2).  The averages are kept exactly,
as integers scaled by 420^M, and regions are compared as fractions.  Seeds
come from radius 0 and from every radius with at least K regions; the
search stops when the regions are no more than K.  A seed is the region's
mean cell coordinate / scale + minimum, its deviation the coordinates'
population deviation / scale; the densest regions first, the classes then
ordered by their first mean (stable).
"""
import math
import sys
from fractions import Fraction

import numpy as np
from scipy import ndimage


def seeds(values, k):
    m = len(values)
    f32 = np.float32
    mins, scales, cells = [], [], []
    for v in values:
        finite = v[~np.isnan(v)]
        lo = f32(finite.min()) if finite.size else f32(0)
        hi = f32(finite.max()) if finite.size else f32(0)
        s = f32(f32(15) / f32(hi - lo)) if hi > lo else f32(1)
        x = (s * (v - lo)).astype(np.float32)
        c = np.where(np.isnan(x) | (x < 0), 0, np.minimum(np.floor(np.nan_to_num(x)), 15)).astype(np.int64)
        mins.append(lo)
        scales.append(s)
        cells.append(c)
    shape = (16,) * m
    counts = np.zeros(shape, dtype=np.int64)
    for i in range(len(values[0])):
        # array axes run c_(m-1) .. c_0 so that C order is the cell index
        counts[tuple(cells[a][i] for a in reversed(range(m)))] += 1
    ones = np.ones(shape, dtype=np.int64)
    scale = 420 ** m
    chosen = []
    for r in range(4):
        box = np.ones((2 * r + 1,) * m, dtype=np.int64)
        sums = ndimage.convolve(counts, box, mode="constant", cval=0)
        inside = ndimage.convolve(ones, box, mode="constant", cval=0)
        smoothed = sums * (scale // inside)
        wide = np.ones((2 * r + 3,) * m, dtype=np.int64)
        around = ndimage.convolve(smoothed, wide, mode="constant", cval=0)
        inside2 = ndimage.convolve(ones, wide, mode="constant", cval=0)
        peak = smoothed * inside2 > around
        labels, p = ndimage.label(peak, structure=np.ones((3,) * m, dtype=int))
        regions = []
        for number in range(1, p + 1):
            where = np.nonzero(labels == number)
            n = len(where[0])
            density = Fraction(int(smoothed[where].sum()), n)
            coords = []
            for a in range(m):
                axis = where[m - 1 - a].astype(np.float64)
                coords.append((axis.mean(), (axis * axis).mean()))
            regions.append((density, coords))
        if p >= k or r == 0:
            ordered = sorted(regions, key=lambda region: -region[0])
            chosen = []
            for density, coords in ordered[:k]:
                means, sds = [], []
                for a, (mean, square) in enumerate(coords):
                    variance = square - mean * mean
                    means.append(f32(f32(mean) / scales[a] + mins[a]))
                    sds.append(f32(f32(math.sqrt(variance)) / scales[a]) if variance > 0 else f32(0))
                chosen.append((means, sds))
        if k >= p:
            break
    chosen.sort(key=lambda c: c[0][0])
    return chosen


def main():
    with open(sys.argv[1]) as f:
        lines = [line.split() for line in f if line.strip()]
    at = 0
    out = []
    while at < len(lines):
        m, n, k = (int(x) for x in lines[at])
        values = [np.array([float(x) for x in lines[at + 1 + a]], dtype=np.float32) for a in range(m)]
        assert all(len(v) == n for v in values)
        at += 1 + m
        result = seeds(values, k)
        out.append("classes %d" % len(result))
        for means, sds in result:
            out.append(" ".join("%.9g" % float(x) for x in list(means) + list(sds)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
