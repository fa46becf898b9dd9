#!/usr/bin/python3
"""Expected skeleton topology for the thinning test (OpxFltObjects.
ThinningKeepsEveryObjectAsSkeletonizeDoes in ../morph_test.cpp), from
scikit-image's skeletonize.

The image is a field of 12 x 22 cells of 24 x 24 pixels; cell k holds one
blob, of kind k % 7 and size k / 7 (blobInCell in the test draws the same):
  0 square of side 1 + s % 6
  1 disc centred on a pixel corner, radius (2 + s % 15) / 2
  2 disc centred on a pixel, radius 1 + s % 8
  3 ring, outer radius 5 + s % 5, inner radius outer - 2
  4 bar two pixels thick, length 3 + s % 10, across for even s, down for odd
  5 diagonal bar two pixels thick, length 3 + s % 10
  6 plus sign, arms 3 + s % 6 long and 2 + s % 2 thick
Prints the number of blobs, of 8-connected skeleton parts, of holes in
the skeletons (4-connected background parts enclosed by a skeleton) and of
skeleton pixels, and the blobs whose skeleton is not one part.

    /usr/bin/python3 thin_blobs.py
"""
import numpy as np
from scipy import ndimage as ndi
from skimage.morphology import skeletonize

COLS, ROWS, CELL = 12, 22, 24


def blob(k):
    t, s = k % 7, k // 7
    y, x = np.mgrid[0:CELL, 0:CELL]
    c = 12
    if t == 0:
        n = 1 + s % 6
        return (x >= 9) & (x < 9 + n) & (y >= 9) & (y < 9 + n)
    if t == 1:
        r2 = 2 + s % 15  # twice the radius
        return (2 * x - 2 * c + 1) ** 2 + (2 * y - 2 * c + 1) ** 2 <= r2 * r2
    if t == 2:
        r = 1 + s % 8
        return (x - c) ** 2 + (y - c) ** 2 <= r * r
    if t == 3:
        ro = 5 + s % 5
        ri = ro - 2
        q = (x - c) ** 2 + (y - c) ** 2
        return (q <= ro * ro) & (q > ri * ri)
    if t == 4:
        n = 3 + s % 10
        if s % 2 == 0:
            return (x >= 6) & (x < 6 + n) & (y >= 11) & (y < 13)
        return (y >= 6) & (y < 6 + n) & (x >= 11) & (x < 13)
    if t == 5:
        n = 3 + s % 10
        return (x - y >= 0) & (x - y <= 1) & (y >= 5) & (y < 5 + n)
    n, th = 3 + s % 6, 2 + s % 2
    arm_h = (abs(x - c) <= n) & (y >= c) & (y < c + th)
    arm_v = (abs(y - c) <= n) & (x >= c) & (x < c + th)
    return arm_h | arm_v


img = np.zeros((ROWS * CELL, COLS * CELL), bool)
for k in range(COLS * ROWS):
    oy, ox = (k // COLS) * CELL, (k % COLS) * CELL
    img[oy:oy + CELL, ox:ox + CELL] = blob(k)

sk = skeletonize(img)
eight = np.ones((3, 3), int)
_, blobs = ndi.label(img, structure=eight)
_, parts = ndi.label(sk, structure=eight)
# Holes: background parts (4-connected) that do not reach the edge.
bg, nbg = ndi.label(~sk)
edge = set(np.unique(np.concatenate([bg[0], bg[-1], bg[:, 0], bg[:, -1]])))
holes = sum(1 for l in range(1, nbg + 1) if l not in edge)
bghole, nbh = ndi.label(~img)
edgeb = set(np.unique(np.concatenate([bghole[0], bghole[-1], bghole[:, 0], bghole[:, -1]])))
print("blobs %d, blob holes %d" % (blobs, sum(1 for l in range(1, nbh + 1) if l not in edgeb)))
print("skeleton parts %d, skeleton holes %d, skeleton pixels %d" % (parts, holes, sk.sum()))
for k in range(COLS * ROWS):
    oy, ox = (k // COLS) * CELL, (k % COLS) * CELL
    _, n = ndi.label(sk[oy:oy + CELL, ox:ox + CELL], structure=eight)
    if n != 1:
        print("cell %d: %d parts" % (k, n))
