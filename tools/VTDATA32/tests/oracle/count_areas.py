"""The areas of the objects of the three images the end-to-end collection
counts, by scikit-image, and their statistics by numpy (population standard
deviation, in thousandths), in the lines the test's macro prints.

Each image is 64 x 48 grey, 0 but for filled rectangles (inclusive corners)
of 200; objects are 8-connected regions above 100."""
import numpy as np
from skimage.measure import label, regionprops

RECTS = [
    [(2, 2, 5, 5), (10, 3, 19, 7), (30, 10, 32, 30)],
    [(5, 5, 6, 6), (40, 20, 50, 40)],
    [(1, 1, 1, 1), (20, 2, 28, 9), (3, 30, 12, 31), (50, 40, 60, 45)],
]

every = []
for k, rects in enumerate(RECTS):
    image = np.zeros((48, 64), dtype=np.uint8)
    for x0, y0, x1, y1 in rects:
        image[y0:y1 + 1, x0:x1 + 1] = 200
    areas = sorted(int(r.area) for r in regionprops(label(image > 100, connectivity=2)))
    every += areas
    print("block %d rows %d areas %s" % (k, len(areas), " ".join(str(a) for a in areas)))
a = np.array(every, dtype=np.float64)
# The collector answers single-precision values; the macro prints them in
# thousandths.
stats = [a.min(), a.max(), a.mean(), a.std(), a.sum(), a.size, len(RECTS)]
print("stats " + " ".join(str(int(round(float(np.float32(v)) * 1000))) for v in stats))
