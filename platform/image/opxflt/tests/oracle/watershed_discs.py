#!/usr/bin/python3
"""Expected object counts for the watershed table test (OpxFltObjects.
WatershedCountsMatchTheReference in ../morph_test.cpp), from scikit-image.

Every case is a set of discs on a 200 x 140 image: pixel (x, y) belongs to
the disc (cx, cy, r) when (x - cx)^2 + (y - cy)^2 <= r^2.  The reference is
scikit-image's watershed of the Euclidean distance map from markers at its
regional maxima (local_maxima, plateaus labelled 8-connected) and, for a
stop count e, the pixels deeper than e added to the markers (what survives
e erosions is one seed).  The last column is the count with peak_local_max
(3 x 3 footprint) markers instead: it also seeds the flat shoulders of a
ridge, which are no maxima, so it can find more parts than there are discs
(r 20 discs 24 apart: 3).  The comment gives the count with the basins
grown 4-connected (plateaus and markers stay 8-connected), for the object
library's automatic split of 4-connected sets
(OpxBlbSplit.AutoSplitCountsMatchTheReference).  Run it and paste its lines into the table:

    /usr/bin/python3 watershed_discs.py
"""
import numpy as np
from scipy import ndimage as ndi
from skimage.feature import peak_local_max
from skimage.measure import label
from skimage.morphology import local_maxima
from skimage.segmentation import watershed

W, H = 200, 140

CASES = [
    # discs, stop count
    ([(100, 70, 20)], 0),
    ([(60, 70, 20), (140, 70, 20)], 0),
    ([(85, 70, 20), (115, 70, 20)], 0),
    ([(80, 70, 20), (112, 70, 20)], 0),
    ([(80, 70, 20), (104, 70, 20)], 0),
    ([(80, 70, 12), (100, 70, 12)], 0),
    ([(80, 70, 8), (92, 70, 8)], 0),
    ([(70, 70, 30), (120, 70, 30)], 0),
    ([(70, 70, 30), (112, 70, 30)], 0),
    ([(80, 70, 25), (120, 70, 20)], 0),
    ([(80, 70, 25), (115, 70, 20)], 0),
    ([(80, 70, 25), (111, 70, 20)], 0),
    ([(80, 70, 25), (106, 70, 20)], 0),
    ([(80, 70, 25), (104, 70, 20)], 0),
    ([(80, 60, 20), (104, 84, 20)], 0),
    ([(80, 60, 15), (100, 78, 15)], 0),
    ([(50, 70, 18), (80, 70, 18), (110, 70, 18)], 0),
    ([(40, 70, 15), (64, 70, 15), (88, 70, 15)], 0),
    ([(60, 70, 15), (86, 70, 15), (112, 70, 15), (138, 70, 15)], 0),
    ([(80, 50, 20), (118, 50, 20), (99, 83, 20)], 0),
    ([(60, 60, 12), (80, 75, 12), (100, 60, 12)], 0),
    ([(80, 50, 25), (118, 55, 20), (95, 90, 15)], 0),
    ([(80, 50, 25), (120, 58, 20), (96, 92, 16)], 0),
    ([(80, 60, 30), (120, 60, 15)], 0),
    # A stop count: the neck of r 20 discs 30 apart is about 13 deep.
    ([(85, 70, 20), (115, 70, 20)], 5),
    ([(85, 70, 20), (115, 70, 20)], 16),
    ([(80, 70, 12), (100, 70, 12), (140, 70, 5)], 8),
]


def disc_image(discs):
    y, x = np.mgrid[0:H, 0:W]
    img = np.zeros((H, W), bool)
    for cx, cy, r in discs:
        img |= (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return img


def reference(img, stop, peaks=False, connectivity=2):
    d = ndi.distance_transform_edt(img)
    if peaks:
        found = peak_local_max(d, footprint=np.ones((3, 3)), labels=label(img), exclude_border=False)
        seed = np.zeros(img.shape, bool)
        seed[tuple(found.T)] = True
    else:
        seed = local_maxima(d, connectivity=2) & img
    if stop > 0:
        seed |= d > stop
    markers = label(seed, connectivity=2)
    return watershed(-d, markers, mask=img, connectivity=connectivity).max()


for discs, stop in CASES:
    img = disc_image(discs)
    text = ", ".join("{%d, %d, %d}" % c for c in discs)
    print("        {{%s}, %d, %d, %d}, // 4-connected: %d"
          % (text, stop, reference(img, stop), reference(img, stop, True), reference(img, stop, False, 1)))
