#!/usr/bin/env python3
"""Range masks of segmentation classes, from numpy.

Reads a raw file: seven little-endian int32 (width, height, channels,
sample kind 0 uint8 / 1 uint16 / 2 float32, model 0 RGB / 1 HSI, the
largest sample value M, class count), per class six float64 (low of
channels 0..2, high of channels 0..2), then the samples row after row.
Writes one byte a pixel to the output file: 1 when some class holds the
pixel, (a >= lo) & (a <= hi) in every channel (channel 0 for grey
images), else 0.  In the HSI model the channels are the textbook
hue, saturation and intensity, scaled onto 0..M:

    I = (R + G + B) / 3
    S = 1 - min(R, G, B) / I             (0 for black)
    H = acos(((R - G) + (R - B)) / 2 / sqrt((R - G)^2 + (R - B)(G - B)))
        as a fraction of the turn, 1 - that when B > G (0 for greys)

and a pixel whose scaled value lies within half a step of a bound is
written as 2 (either answer is right after rounding).
"""
import sys

import numpy as np


def hsi(a, m):
    r, g, b = (a[..., c].astype(np.float64) for c in range(3))
    i = (r + g + b) / 3.0
    mn = np.minimum(np.minimum(r, g), b)
    with np.errstate(divide="ignore", invalid="ignore"):
        s = np.where(i > 0, 1.0 - mn / i, 0.0)
        num = 0.5 * ((r - g) + (r - b))
        den = np.sqrt((r - g) ** 2 + (r - b) * (g - b))
        theta = np.where(den > 0, np.arccos(np.clip(num / den, -1.0, 1.0)), 0.0) / (2 * np.pi)
    h = np.where(b > g, 1.0 - theta, theta)
    h = np.where(den > 0, h, 0.0)
    return np.stack([h * m, s * m, i], axis=-1)


def main():
    raw, out = sys.argv[1], sys.argv[2]
    data = open(raw, "rb").read()
    w, h, ch, kind, model, m, n = np.frombuffer(data[:28], dtype="<i4")
    bounds = np.frombuffer(data[28:28 + 48 * n], dtype="<f8").reshape(n, 6)
    dtype = {0: np.uint8, 1: "<u2", 2: "<f4"}[int(kind)]
    a = np.frombuffer(data[28 + 48 * n:], dtype=dtype)[:w * h * ch].reshape(h, w, ch)
    ambiguous = np.zeros((h, w), dtype=bool)
    if model == 1:
        a = hsi(a, float(m))
    selected = np.zeros((h, w), dtype=bool)
    for k in range(n):
        lo, hi = bounds[k, :3], bounds[k, 3:]
        mask = np.ones((h, w), dtype=bool)
        for c in range(ch):
            mask &= (a[..., c] >= lo[c]) & (a[..., c] <= hi[c])
            if model == 1:
                near = (np.abs(a[..., c] - lo[c]) <= 0.5 + 1e-6) | (np.abs(a[..., c] - hi[c]) <= 0.5 + 1e-6)
                ambiguous |= near
        selected |= mask
    result = selected.astype(np.uint8)
    result[ambiguous] = 2
    result.tofile(out)


if __name__ == "__main__":
    main()
