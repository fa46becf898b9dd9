"""The 256-bin counts of the macro tests' images, from numpy.bincount.

    hist_counts.py KIND WIDTH HEIGHT

KIND grey: img[y, x] = (7x + 13y + (x*y mod 17)) mod 251, 8-bit.
KIND rgb: red that formula, green 255 - red, blue (x*y) mod 256.
Prints the counts of each channel, channel after channel, on one line.
"""
import sys

import numpy as np

kind, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
y, x = np.mgrid[0:h, 0:w]
red = (7 * x + 13 * y + (x * y) % 17) % 251
channels = [red] if kind == "grey" else [red, 255 - red, (x * y) % 256]
counts = np.concatenate([np.bincount(c.ravel(), minlength=256) for c in channels])
print(" ".join(str(int(v)) for v in counts))
