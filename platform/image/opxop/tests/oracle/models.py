#!/usr/bin/python3
# The model values of RGB pixels by independent means, scaled to the
# library's sample range 0..M: Python's colorsys (HSV, YIQ), scikit-image
# (rgb2hsv, rgb2yiq) and HSI by the textbook formula written out here.
#
# argv: input file, output file, M.  The input holds N x 3 unsigned 16-bit
# samples (R, G, B); the output holds five planes of N x 3 doubles in this
# order: HSV by colorsys, HSV by scikit-image, YIQ by colorsys, YIQ by
# scikit-image, HSI by the formula.
import colorsys
import math
import sys

import numpy as np
from skimage import color

# The ends of the I and Q ranges, mapped onto 0..1: I of pure red, Q of
# pure green (with its sign turned).
I_MAX = float(color.rgb2yiq(np.array([[[1.0, 0.0, 0.0]]]))[0, 0, 1])
Q_MAX = -float(color.rgb2yiq(np.array([[[0.0, 1.0, 0.0]]]))[0, 0, 2])


def hsi(r, g, b):
    i = (r + g + b) / 3
    s = 1 - min(r, g, b) / i if i > 0 else 0.0
    den = math.sqrt((r - g) ** 2 + (r - b) * (g - b))
    h = 0.0
    if den > 1e-12:
        theta = math.acos(max(-1.0, min(1.0, 0.5 * ((r - g) + (r - b)) / den)))
        h = (2 * math.pi - theta if b > g else theta) / (2 * math.pi)
    return h, s, i


def yiq_scaled(v):
    v = np.array(v, dtype=float)
    v[..., 1] = (v[..., 1] / I_MAX + 1) / 2
    v[..., 2] = (v[..., 2] / Q_MAX + 1) / 2
    return v


def main():
    src, dst, top = sys.argv[1], sys.argv[2], float(sys.argv[3])
    px = np.fromfile(src, dtype="<u2").reshape(-1, 3).astype(float) / top
    planes = [
        np.array([colorsys.rgb_to_hsv(*p) for p in px]),
        color.rgb2hsv(px.reshape(-1, 1, 3)).reshape(-1, 3),
        yiq_scaled([colorsys.rgb_to_yiq(*p) for p in px]),
        yiq_scaled(color.rgb2yiq(px.reshape(-1, 1, 3)).reshape(-1, 3)),
        np.array([hsi(*p) for p in px]),
    ]
    (np.concatenate(planes) * top).astype("<f8").tofile(dst)


if __name__ == "__main__":
    main()
