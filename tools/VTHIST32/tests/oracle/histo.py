"""Histograms of test images from numpy.

    histo.py SAMPLES WIDTH HEIGHT CHANNELS < QUESTIONS

SAMPLES holds the image's samples as little-endian float64, row after row,
the channels of a pixel together (NaN and infinities as they are).  Each
line of QUESTIONS asks for one histogram:

    KIND BINS LEFT A B LO HI [RECT x0 y0 x1 y1]...

KIND says how a sample finds its bin:
    bilevel        0 in the first bin, anything else in the last
    int:M          levels 0..M-1 spread evenly: floor(v x BINS / M), values
                   above M-1 counted as M-1
    float          LO..HI spread evenly (numpy.histogram over that range),
                   values outside in the first and last bins, NaN left out;
                   LO and HI "auto" take the covered samples' own extremes,
                   and a range of one value puts every sample in bin 0
    hsi:M hsv:M yiq:M   a colour pixel read in that colour model, each
                   channel a fraction of 1 scaled to 0..M-1, then as int:M
LEFT 1 puts each bin's value at its left edge, 0 at its centre.  A and B
are the two range cursors.  RECTs (inclusive, image coordinates) are the
area of interest, their union; none means the whole image.
"CAL x0 y0 x1 y1" (at most one, among the RECTs) is an intensity
calibration, the straight line through (x0, y0) and (x1, y1): the bin
values go through it and the counts move onto an even axis from the lowest
to the highest calibrated value (see calibrated()).

Answers, one line each, then "end":
    counts   BINS x CHANNELS counts, channel after channel
    cumsum   numpy.cumsum of each channel
    values   the X value of each bin
    five     per channel: total count, lowest and highest bin value with a
             count, standard deviation and mean of the bin values weighted
             by the counts (ddof=0)
    range    per channel: the counts from A to B, the percent of the total
             (100 when all are 0), the counts at A and at B
"""
import colorsys
import math
import sys
from fractions import Fraction

import numpy as np


def bin_values(kind, bins, left, lo, hi):
    if kind == "bilevel":
        return np.arange(bins, dtype=np.float64)
    if kind == "float":
        step = (hi - lo) / bins
        start = lo if left else lo + step / 2
        return start + step * np.arange(bins, dtype=np.float64)
    levels = int(kind.split(":")[1])
    step = levels / bins
    start = 0.0 if left else max(step / 2 - 0.5, 0.0)
    return start + step * np.arange(bins, dtype=np.float64)


def hsi(r, g, b):
    i = (r + g + b) / 3
    s = 0.0 if i == 0 else 1 - min(r, g, b) / i
    den = math.sqrt((r - g) ** 2 + (r - b) * (g - b))
    if den == 0:
        return 0.0, s, i
    theta = math.acos(max(-1.0, min(1.0, 0.5 * ((r - g) + (r - b)) / den)))
    h = theta if b <= g else 2 * math.pi - theta
    return h / (2 * math.pi), s, i


def yiq(r, g, b):
    y, i, q = colorsys.rgb_to_yiq(r, g, b)
    # I and Q moved from their signed ranges onto 0..1: 0 is the middle.
    return y, i + 0.5, q + 0.5


def model_samples(pixels, model, levels):
    top = levels - 1
    convert = {"hsi": hsi, "hsv": colorsys.rgb_to_hsv, "yiq": yiq}[model]
    out = np.empty_like(pixels)
    for n, (r, g, b) in enumerate(pixels / top):
        out[n] = np.array(convert(r, g, b)) * top
    return out


def count(kind, bins, covered, lo, hi):
    """covered: pixels x channels."""
    channels = covered.shape[1]
    counts = np.zeros((channels, bins), dtype=np.float64)
    for c in range(channels):
        v = covered[:, c]
        if kind == "bilevel":
            counts[c] = np.bincount(np.where(v > 0, bins - 1, 0), minlength=bins)
        elif kind == "float":
            v = v[~np.isnan(v)]
            if hi > lo:
                counts[c] = np.histogram(np.clip(v, lo, hi), bins=bins, range=(lo, hi))[0]
            else:
                counts[c, 0] = v.size
        else:
            levels = int(kind.split(":")[1])
            v = np.minimum(v, levels - 1)
            counts[c] = np.bincount(np.floor(v * bins / levels).astype(np.int64), minlength=bins)
    return counts


def exact_bin_values(kind, bins, left):
    """The bin values of an integer kind as exact fractions."""
    if kind == "bilevel":
        return [Fraction(i) for i in range(bins)]
    step = Fraction(int(kind.split(":")[1]), bins)
    start = Fraction(0) if left else max(step / 2 - Fraction(1, 2), Fraction(0))
    return [start + step * i for i in range(bins)]


def calibrated(counts, values, curve):
    """The counts moved onto an even axis between the lowest and the highest
    calibrated bin value, in exact arithmetic: bin i goes to
    floor((c(v_i) - lo) x (n - 1) / (hi - lo)), counts landing together add
    up.  c is the straight line through the curve's two points; `values`
    are exact."""
    x0, y0, x1, y1 = curve
    exact = [y0 + (v - x0) * (y1 - y0) / (x1 - x0) for v in values]
    lo, hi = min(exact), max(exact)
    n = len(values)
    if lo == hi:
        return counts, np.array([float(v) for v in exact])
    moved = np.zeros_like(counts)
    for i, v in enumerate(exact):
        moved[:, math.floor((v - lo) * (n - 1) / (hi - lo))] += counts[:, i]
    axis = np.array([float(lo + i * (hi - lo) / (n - 1)) for i in range(n)])
    return moved, axis


def main():
    width, height, channels = (int(a) for a in sys.argv[2:5])
    samples = np.fromfile(sys.argv[1], dtype="<f8").reshape(height, width, channels)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        kind, bins, left, a, b = words[0], int(words[1]), words[2] == "1", int(words[3]), int(words[4])
        mask = np.zeros((height, width), dtype=bool)
        rects, curve = [], None
        tail = words[7:]
        for k in range(0, len(tail), 5):
            numbers = tail[k + 1:k + 5]
            if tail[k] == "RECT":
                rects.append([int(w) for w in numbers])
            elif tail[k] == "CAL":
                curve = [Fraction(w) for w in numbers]
        for x0, y0, x1, y1 in rects:
            mask[y0:y1 + 1, x0:x1 + 1] = True
        if not rects:
            mask[:, :] = True
        covered = samples[mask]
        if words[5] == "auto":
            lo, hi = float(np.nanmin(covered)), float(np.nanmax(covered))
        else:
            lo, hi = float(words[5]), float(words[6])
        base = kind.split(":")[0]
        if base in ("hsi", "hsv", "yiq"):
            covered = model_samples(covered, base, int(kind.split(":")[1]))
            kind = "int:" + kind.split(":")[1]
        counts = count(kind, bins, covered, lo, hi)
        values = bin_values(kind, bins, left, lo, hi)
        if curve is not None:
            counts, values = calibrated(counts, exact_bin_values(kind, bins, left), curve)
        five, ranges = [], []
        for k in counts:
            total = k.sum()
            if total > 0:
                nz = np.nonzero(k)[0]
                mean = np.average(values, weights=k)
                std = math.sqrt(np.average((values - mean) ** 2, weights=k))
                five += [total, values[nz[0]], values[nz[-1]], std, mean]
            else:
                five += [0.0] * 5
            area = k[a:b + 1].sum()
            ranges += [area, 100 * area / total if total > 0 else 100.0, k[a], k[b]]
        print("counts", " ".join(repr(float(v)) for v in counts.ravel()))
        print("cumsum", " ".join(repr(float(v)) for v in np.cumsum(counts, axis=1).ravel()))
        print("values", " ".join(repr(float(v)) for v in values))
        print("five", " ".join(repr(float(v)) for v in five))
        print("range", " ".join(repr(float(v)) for v in ranges))
        print("end")


if __name__ == "__main__":
    main()
