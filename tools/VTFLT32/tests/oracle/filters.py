#!/usr/bin/python3
"""Reference filters for the filter tool's tests, from scipy.ndimage.

usage: filters.py FILTER SIZE TOP WIDTH HEIGHT IN OUT

IN holds WIDTH x HEIGHT little-endian doubles, row after row; OUT receives
the filtered image in the same form.  Pixels beyond the edge are the
nearest edge pixel (mode "nearest"), as the filter library reads them.
TOP is the integer type's top value (results clipped to 0..TOP), 0 for
floating point (not clipped).  Nothing is rounded here: the test allows
for the rounding of integer types.

Filters:
  gauss-weights  the tool's Gaussian: integer weights 100 e^-(2d/n)^2,
                 n = SIZE // 2 + 1, normalised, along rows then columns
  gauss          the true Gaussian of sigma n / sqrt 8 cut at SIZE // 2
  median         the SIZE x SIZE median
  erode, dilate, open   grey morphology with the 3x3 cross (SIZE 3) or the
                 5x5 square without its corners (SIZE 5)
  sobel          sqrt(sx^2 + sy^2) / 4 of the Sobel derivatives
"""
import sys

import numpy as np
from scipy import ndimage


def footprint(size):
    if size == 3:
        return np.array([[0, 1, 0], [1, 1, 1], [0, 1, 0]], dtype=bool)
    f = np.ones((5, 5), dtype=bool)
    f[0, 0] = f[0, 4] = f[4, 0] = f[4, 4] = False
    return f


def main():
    name, size, top, width, height, src, dst = sys.argv[1:8]
    size, top, width, height = int(size), float(top), int(width), int(height)
    img = np.fromfile(src, dtype="<f8").reshape(height, width)
    if name == "gauss-weights":
        n = size // 2 + 1
        d = np.abs(np.arange(size) - size // 2) if size % 2 else None
        if d is None:
            raise SystemExit("odd sizes only")
        w = np.floor(100.0 * np.exp(-((2.0 * d / n) ** 2)) + 0.5)
        w = w / w.sum()
        out = ndimage.correlate1d(img, w, axis=1, mode="nearest")
        out = ndimage.correlate1d(out, w, axis=0, mode="nearest")
    elif name == "gauss":
        sigma = (size // 2 + 1) / np.sqrt(8.0)
        out = ndimage.gaussian_filter(img, sigma, mode="nearest", truncate=(size // 2) / sigma)
    elif name == "median":
        out = ndimage.median_filter(img, size=size, mode="nearest")
    elif name == "erode":
        out = ndimage.grey_erosion(img, footprint=footprint(size), mode="nearest")
    elif name == "dilate":
        out = ndimage.grey_dilation(img, footprint=footprint(size), mode="nearest")
    elif name == "open":
        out = ndimage.grey_erosion(img, footprint=footprint(size), mode="nearest")
        out = ndimage.grey_dilation(out, footprint=footprint(size), mode="nearest")
    elif name == "sobel":
        sx = ndimage.sobel(img, axis=1, mode="nearest")
        sy = ndimage.sobel(img, axis=0, mode="nearest")
        out = np.hypot(sx, sy) / 4.0
    else:
        raise SystemExit("unknown filter " + name)
    if top > 0:
        out = np.clip(out, 0.0, top)
    out.astype("<f8").tofile(dst)


if __name__ == "__main__":
    main()
