#!/usr/bin/python3
"""Prints the expected-value table of rank_test.cpp (kOracleCases).

The images are the hash pattern of rank_test.cpp's `patternValue`; the
expected values come from scipy.ndimage.rank_filter with mode='nearest'
(the edge pixel repeated, the border rule of the filters), and where OpenCV
takes the case (medians of sizes 3 and 5, and of 8 bits for every odd size)
cv2.medianBlur, whose BORDER_REPLICATE is the same rule, must agree.

    /usr/bin/python3 rank_oracle.py > table.txt
"""
import math

import cv2
import numpy as np
from scipy import ndimage


def pattern(w, h, bits, seed):
    out = np.zeros((h, w), dtype=np.uint8 if bits == 8 else np.uint16)
    mask = (1 << bits) - 1
    for y in range(h):
        for x in range(w):
            v = ((x * 73856093) ^ (y * 19349663) ^ (seed * 83492791)) & 0xFFFFFFFF
            v ^= v >> 13
            v = (v * 0x5BD1E995) & 0xFFFFFFFF
            v ^= v >> 15
            out[y, x] = v & mask
    return out


def points(w, h, extra_x):
    xs = sorted({x for x in [0, 1, 2, w // 2, w - 3, w - 2, w - 1] + extra_x if 0 <= x < w})
    ys = sorted({y for y in [0, 1, h // 2, h - 2, h - 1] if 0 <= y < h})
    return xs, ys


CASES = []
for size in (3, 5, 7, 31):
    for bits in (8, 16):
        for (w, h) in ((37, 29), (70, 5), (3, 2)):
            CASES.append((size, bits, w, h, 50.0))
# Across the strips of the histogram filters (8 bits: 480 - (size - 1)
# columns, 16 bits: 96 - (size - 1)), and ranks other than the median.
CASES += [(7, 8, 500, 9, 50.0), (31, 8, 500, 6, 50.0), (7, 16, 131, 9, 50.0), (31, 16, 131, 40, 50.0),
          (7, 8, 37, 29, 10.0), (31, 8, 70, 5, 90.0), (7, 16, 37, 29, 10.0), (31, 16, 70, 40, 90.0),
          (5, 8, 37, 29, 0.0), (5, 16, 37, 29, 100.0)]

for i, (size, bits, w, h, rank) in enumerate(CASES):
    img = pattern(w, h, bits, i + 1)
    n = size * size
    k = min(max(int(math.floor(rank / 100 * (n - 1) + 0.5)), 0), n - 1)
    ref = ndimage.rank_filter(img, rank=k, size=size, mode='nearest')
    if rank == 50.0 and (bits == 8 or size <= 5):
        cv = cv2.medianBlur(img, size)
        assert np.array_equal(cv, ref), (size, bits, w, h)
    extra = [474, 475, 480, 481] if bits == 8 else [64, 65, 66, 67, 89, 90]
    xs, ys = points(w, h, extra)
    vals = [int(ref[y, x]) for y in ys for x in xs]
    print('    {%d, %d, %d, %d, %g, %d, {%s}, {%s}, {%s}},' % (
        size, bits, w, h, rank, i + 1, ', '.join(map(str, xs)), ', '.join(map(str, ys)), ', '.join(map(str, vals))))
