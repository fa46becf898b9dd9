#!/usr/bin/env python3
"""The label image of colour classes and its objects, from numpy and SciPy.

Reads an RGB image as raw samples (width, height, then R, G, B bytes row
after row) and class ranges (per class: low and high of channels 0, 1, 2)
and prints, for the range masks (a >= lo) & (a <= hi) of every channel of
each class (the later class winning where two hold):

    labels <checksum of the label image, class k as (k + 1) * 2>
    class <k> <pixels> <objects by scipy.ndimage.label, 4-connected>
"""
import sys

import numpy as np
from scipy import ndimage


def main():
    raw, ranges = sys.argv[1], sys.argv[2:]
    data = np.fromfile(raw, dtype=np.uint8)
    width, height = int(data[0]) | int(data[1]) << 8, int(data[2]) | int(data[3]) << 8
    a = data[4:4 + width * height * 3].reshape(height, width, 3).astype(np.int32)
    bounds = [float(v) for v in ranges]
    classes = len(bounds) // 6
    labels = np.zeros((height, width), dtype=np.uint8)
    masks = []
    for k in range(classes):
        lo = bounds[6 * k:6 * k + 3]
        hi = bounds[6 * k + 3:6 * k + 6]
        m = np.ones((height, width), dtype=bool)
        for c in range(3):
            m &= (a[:, :, c] >= lo[c]) & (a[:, :, c] <= hi[c])
        labels[m] = (k + 1) * 2
        masks.append(m)
    # What the label image holds for each class, after the later classes won.
    print("labels", int((labels.astype(np.int64) * (np.arange(labels.size).reshape(labels.shape) % 9973 + 1)).sum()))
    for k in range(classes):
        m = labels == (k + 1) * 2
        _, n = ndimage.label(m)
        print("class", k, int(m.sum()), n)


if __name__ == "__main__":
    main()
