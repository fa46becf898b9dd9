"""Answers of numpy and scipy to the caliper's profile and edge tests.

One question a line in the file named by the first argument, one answer
line each (numbers separated by spaces, or "none"):

    smooth TAPS V...        the values smoothed with the Gaussian kernel of
                            TAPS taps (exp(-(2k/(h+1))^2), h = TAPS div 2,
                            normalised), mirrored padding without repeating
                            the end samples, by numpy.convolve
    deriv V...              D(V) then D(D(V)), D(v)[i] = (v[i+1]-v[i-1])/3
                            with the end values copied, as one line
    peaks V...              scipy.signal.find_peaks positions
    read W H X0 Y0 X1 Y1 B LOW
                            the profile along the straight line from
                            (X0, Y0) to (X1, Y1) of the image
                            (7x + 13y) mod 251: one float32 point a pixel
                            apart, B readings across it one pixel apart
                            (B odd, or B + 1 for even B), each the pixel at
                            the truncated point, LOW outside, averaged
"""
import sys

import numpy as np
from scipy.signal import find_peaks


def kernel(taps):
    h = taps // 2
    n = h + 1
    idx = np.arange(taps) - h  # signed offset of each tap from the centre
    k = np.exp(-((2.0 * np.abs(idx) / n) ** 2))
    return k / k.sum()


def smooth(taps, v):
    v = np.asarray(v, dtype=np.float64)
    if taps < 2:
        return v
    h = taps // 2
    ext = np.pad(v, (h, taps - 1 - h), mode="reflect") if len(v) > 1 else np.full(len(v) + taps - 1, v[0])
    return np.convolve(ext, kernel(taps)[::-1], mode="valid")


def deriv(v):
    v = np.asarray(v, dtype=np.float64)
    out = np.zeros_like(v)
    if len(v) >= 3:
        out[1:-1] = (v[2:] - v[:-2]) / 3.0
        out[0] = out[1]
        out[-1] = out[-2]
    return out


def image(w, h):
    y, x = np.mgrid[0:h, 0:w]
    return ((7 * x + 13 * y) % 251).astype(np.float64)


def read(w, h, x0, y0, x1, y1, b, low):
    img = image(w, h)
    p0 = np.array([x0, y0], dtype=np.float64)
    d = np.array([x1 - x0, y1 - y0], dtype=np.float32).astype(np.float64)
    length = float(np.sqrt(np.float32(d[0] * d[0] + d[1] * d[1])))
    count = int(length) + 1
    if length > 0:
        u = d / length
        pts = (p0 + np.outer(np.arange(count), u)).astype(np.float32)
        angle = np.arctan2(u[1], u[0])
    else:
        pts = p0.reshape(1, 2).astype(np.float32)
        angle = 0.0
    half = b // 2 if b > 1 else 0
    across = angle + 1.570796327
    offs = np.arange(-half, half + 1, dtype=np.float64)
    xs = (pts[:, 0:1].astype(np.float64) + offs * np.cos(across)).astype(np.float32)
    ys = (pts[:, 1:2].astype(np.float64) + offs * np.sin(across)).astype(np.float32)
    inside = (xs >= 0) & (ys >= 0) & (xs < w) & (ys < h)
    xi = np.where(inside, xs, 0).astype(np.int64)
    yi = np.where(inside, ys, 0).astype(np.int64)
    readings = np.where(inside, img[yi, xi], low)
    return readings.mean(axis=1)


def answer(words):
    what, args = words[0], words[1:]
    if what == "smooth":
        return smooth(int(args[0]), [float(a) for a in args[1:]])
    if what == "deriv":
        d1 = deriv([float(a) for a in args])
        return np.concatenate([d1, deriv(d1)])
    if what == "peaks":
        return find_peaks(np.array([float(a) for a in args]))[0]
    if what == "read":
        w, h = int(args[0]), int(args[1])
        x0, y0, x1, y1 = (float(a) for a in args[2:6])
        return read(w, h, x0, y0, x1, y1, int(args[6]), float(args[7]))
    raise ValueError("unknown question " + what)


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            values = answer(words)
            print(" ".join(repr(float(x)) for x in values) if len(values) else "none")


if __name__ == "__main__":
    main()
