"""scipy.ndimage.label's spot counts for the spot count tests
(spotcount_test.cpp).

    python3 spots.py questions.txt

Each line: "w h low high left top right bottom minsize v0 v1 ..." (the
image row by row, the box inclusive).  The answer: the number of
8-connected groups of pixels inside the box whose values lie in
[low, high], counting only groups of at least minsize pixels.

A line "rgb w h lr hr lg hg lb hb minsize r0 g0 b0 r1 ...": the groups
over the whole image of the pixels whose red, green and blue each lie in
their bounds (cut to whole numbers, both ends included).
"""
import sys

import numpy as np
from scipy import ndimage

for line in open(sys.argv[1]):
    words = line.split()
    if not words:
        continue
    if words[0] == "rgb":
        w, h = int(words[1]), int(words[2])
        bounds = [int(float(x)) for x in words[3:9]]
        minsize = int(words[9])
        image = np.array([int(x) for x in words[10:]]).reshape(h, w, 3)
        mask = np.ones((h, w), bool)
        for c in range(3):
            mask &= (image[:, :, c] >= bounds[2 * c]) & (image[:, :, c] <= bounds[2 * c + 1])
        labels, n = ndimage.label(mask, structure=np.ones((3, 3), int))
        sizes = np.bincount(labels.ravel())[1:]
        print(int(np.count_nonzero(sizes >= minsize)))
        continue
    w, h = int(words[0]), int(words[1])
    low, high = float(words[2]), float(words[3])
    left, top, right, bottom, minsize = (int(x) for x in words[4:9])
    image = np.array([float(x) for x in words[9:]]).reshape(h, w)
    inside = np.zeros((h, w), bool)
    inside[top:bottom + 1, left:right + 1] = True
    mask = (image >= low) & (image <= high) & inside
    labels, n = ndimage.label(mask, structure=np.ones((3, 3), int))
    sizes = np.bincount(labels.ravel())[1:]
    print(int(np.count_nonzero(sizes >= minsize)))
