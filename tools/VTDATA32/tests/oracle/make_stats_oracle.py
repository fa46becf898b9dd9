#!/usr/bin/env python3
"""Writes stats_numpy.txt: a collector table of five blocks with missing
cells, and the statistics numpy gives for every column over the cells that
hold numbers.

Lines:
  columns N            the widest row
  block                a new block starts (one collection)
  row CELL...          a row; each cell "-" (empty), "s:V" 16-bit, "i:V"
                       32-bit, "f:V" single, "d:V" double or "t:TEXT" (text,
                       no blanks); a row may have fewer cells than N
  blank                a blank separator row
  stat C MIN MAX MEAN STD SUM COUNT BLOCKS   numpy's figures of column C
  none C               column C holds no number

Column 0 has its first value in the third block, column 4 holds only
texts, column 5 mixes numbers and texts (texts are left out), column 6 has
a spread of 1e-3 about 1e9 (the sum of squares alone cancels), column 7 is
empty.  STD is numpy.std with ddof 0 (the population form); SINGLE values
are float32 and are summed as doubles, as the table keeps them."""
import numpy as np

rng = np.random.default_rng(20261231)
N = 8
blocks = 5
lines = [f"columns {N}"]
values = [[] for _ in range(N)]


def cell(col, block):
    if rng.random() < 0.2:
        return "-"
    if col == 0:
        if block < 2:
            return "-"
        v = int(rng.integers(-32768, 32768))
        values[0].append(float(v))
        return f"s:{v}"
    if col == 1:
        v = int(rng.integers(-2**31, 2**31))
        values[1].append(float(v))
        return f"i:{v}"
    if col == 2:
        v = np.float32(rng.normal(50.0, 20.0))
        values[2].append(float(v))
        return f"f:{float(v)!r}"
    if col == 3:
        v = float(rng.normal(-3.0, 1000.0))
        values[3].append(v)
        return f"d:{v!r}"
    if col == 4:
        return f"t:label{int(rng.integers(0, 1000))}"
    if col == 5:
        k = rng.integers(0, 3)
        if k == 0:
            return f"t:{int(rng.integers(0, 100))}.5mm"
        if k == 1:
            v = int(rng.integers(-100, 100))
            values[5].append(float(v))
            return f"s:{v}"
        v = float(rng.uniform(-1.0, 1.0))
        values[5].append(v)
        return f"d:{v!r}"
    if col == 6:
        v = 1e9 + float(rng.uniform(0.0, 1e-3))
        values[6].append(v)
        return f"d:{v!r}"
    return "-"


for b in range(blocks):
    lines.append("block")
    for _ in range(int(rng.integers(1, 41))):
        width = N if rng.random() < 0.85 else 6
        lines.append("row " + " ".join(cell(c, b) for c in range(width)))
    if b % 2 == 0:
        lines.append("blank")

for c in range(N):
    if not values[c]:
        lines.append(f"none {c}")
        continue
    a = np.array(values[c], dtype=np.float64)
    lines.append(f"stat {c} {np.min(a)!r} {np.max(a)!r} {np.mean(a)!r} {np.std(a)!r} {np.sum(a)!r} {a.size} {blocks}")

with open("stats_numpy.txt", "w") as out:
    out.write("\n".join(lines) + "\n")
