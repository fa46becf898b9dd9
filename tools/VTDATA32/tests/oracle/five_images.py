"""The table the five-image session collects, by scikit-image and numpy: per
image the objects' areas (8-connected regions above 100, in label order, the
order of their first pixel row by row), the measured rectangle's area (the
product of its sides, the corners' differences), the mean and population
standard deviation of the pixels, and the user column "Cover", each area
over the block's largest measured rectangle area.

Each image is 64 x 48 grey: its background value, and filled rectangles
(inclusive corners) of its object value.  Prints the fixture
five_images.txt: per image a line "image k background value box x0 y0 x1 y1
objects x0 y0 x1 y1 ..." (the test paints and measures from it), then its
block's lines.

    /usr/bin/python3 five_images.py > five_images.txt"""
import numpy as np
from skimage.measure import label, regionprops

# background, objects' value, objects (x0, y0, x1, y1), measured rectangle
IMAGES = [
    (0, 200, [(2, 2, 5, 5), (10, 3, 19, 7), (30, 10, 32, 30)], (0, 0, 40, 32)),
    (30, 150, [(5, 5, 6, 6), (40, 20, 50, 40)], (4, 4, 52, 42)),
    (10, 255, [(1, 1, 1, 1), (20, 2, 28, 9), (3, 30, 12, 31), (50, 40, 60, 45)], (0, 0, 63, 47)),
    (50, 120, [(8, 8, 23, 23)], (8, 8, 24, 24)),
    (5, 180, [(0, 0, 63, 1), (10, 10, 12, 40), (40, 10, 55, 12)], (10, 5, 60, 45)),
]


def image_of(background, value, rects):
    image = np.full((48, 64), background, dtype=np.uint8)
    for x0, y0, x1, y1 in rects:
        image[y0:y1 + 1, x0:x1 + 1] = value
    return image


def f(v):
    return repr(float(v))


print("blocks %d" % len(IMAGES))
for k, (background, value, rects, box) in enumerate(IMAGES):
    image = image_of(background, value, rects)
    areas = [int(r.area) for r in regionprops(label(image > 100, connectivity=2))]
    x0, y0, x1, y1 = box
    measured = abs(x1 - x0) * abs(y1 - y0)
    pixels = image.astype(np.float64)
    print("image %d %d %d box %d %d %d %d objects %s" % (k, background, value, x0, y0, x1, y1,
          " ".join("%d %d %d %d" % r for r in rects)))
    print("block %d rows %d" % (k, len(areas)))
    print("area " + " ".join(str(a) for a in areas))
    print("box " + str(measured))
    print("mean " + f(pixels.mean()))
    print("stddev " + f(pixels.std()))
    print("cover " + " ".join(f(np.float64(a) / measured) for a in areas))
