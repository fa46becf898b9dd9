#!/usr/bin/env python3
"""Colour cube cells and the classification by a cube, from numpy.

Reads a little-endian file: int32 bits (8, 12 or 16), divisions d, colour
count n, invert flags (bit k: class k inverted), current class, threshold,
grow steps (negative: shrink steps); then n x 3 uint16 colours (red, green,
blue); then d^3 uint16 cube words (bit k: the cell belongs to class k).

A channel value v of top value M = 2^bits - 1 lies at step
q(v) = ((M + 1) / 2 + v * (d - 1)) // M of its axis and the colour in cell
(q(r) * d + q(g)) * d + q(b).  Prints:

    cells <cell of each colour>
    picked <sorted cells counted at least `threshold` times, then grown or
            shrunk over their 3 x 3 x 3 neighbourhoods>
    mask0 <255 where the current class's bit differs from its invert flag>
    mask1 <255 where any class's bit differs from its invert flag>
    mask3 <(k + 1) * 2 for the highest class k whose bit differs, else 0>
"""
import sys

import numpy as np


def neighbourhood_any(a):
    """Whether any cell of the 3 x 3 x 3 neighbourhood (clipped) is set."""
    d = a.shape[0]
    p = np.zeros((d + 2, d + 2, d + 2), dtype=bool)
    p[1:-1, 1:-1, 1:-1] = a
    out = np.zeros_like(a)
    for i in range(3):
        for j in range(3):
            for k in range(3):
                out |= p[i:i + d, j:j + d, k:k + d]
    return out


def main():
    data = open(sys.argv[1], "rb").read()
    head = np.frombuffer(data[:28], dtype="<i4")
    bits, d, n, invert, current, threshold, steps = (int(v) for v in head)
    colours = np.frombuffer(data[28:28 + n * 6], dtype="<u2").reshape(n, 3).astype(np.int64)
    cube = np.frombuffer(data[28 + n * 6:28 + n * 6 + d ** 3 * 2], dtype="<u2").astype(np.int64)

    top = (1 << bits) - 1
    q = ((top + 1) // 2 + colours * (d - 1)) // top
    cells = (q[:, 0] * d + q[:, 1]) * d + q[:, 2]
    print("cells", " ".join(str(int(c)) for c in cells))

    counts = np.bincount(cells, minlength=d ** 3)
    picked = (counts >= max(threshold, 1)).reshape(d, d, d)
    for _ in range(abs(steps)):
        if steps > 0:
            picked = neighbourhood_any(picked)
        else:
            picked = ~neighbourhood_any(~picked)
    print("picked", " ".join(str(int(c)) for c in np.flatnonzero(picked.ravel())))

    words = cube[cells]
    differ = words ^ invert
    mask0 = np.where((differ >> current) & 1, 255, 0)
    mask1 = np.where(differ & 0xFFFF, 255, 0)
    highest = np.zeros(n, dtype=np.int64)
    for k in range(16):
        highest = np.where((differ >> k) & 1, (k + 1) * 2, highest)
    for name, m in (("mask0", mask0), ("mask1", mask1), ("mask3", highest)):
        print(name, " ".join(str(int(v)) for v in m))


if __name__ == "__main__":
    main()
