"""scipy.ndimage.label's spot counts for the spot count tests
(spotcount_test.cpp).

    python3 spots.py questions.txt

Each line: "w h low high left top right bottom minsize v0 v1 ..." (the
image row by row, the box inclusive).  The answer: the number of
8-connected groups of pixels inside the box whose values lie in
[low, high], counting only groups of at least minsize pixels.
"""
import sys

import numpy as np
from scipy import ndimage

for line in open(sys.argv[1]):
    words = line.split()
    if not words:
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
