#!/usr/bin/env python3
"""Measures the objects of a raw grey image with scikit-image and SciPy.

    regions.py RAW WIDTH HEIGHT BITS LOW HIGH CONNECTIVITY CLEAR_BORDER

RAW holds WIDTH x HEIGHT little-endian samples of BITS (8 or 16) bits, row
by row.  The objects are the connected groups of pixels with
LOW <= value <= HIGH, CONNECTIVITY 4 or 8; CLEAR_BORDER 1 drops the objects
that touch the image's edge (skimage.segmentation.clear_border).

Prints "count N scipy M scipy4 A scipy8 B" (N from skimage.measure.label,
M from scipy.ndimage.label before clearing the border, A and B the latter
4- and 8-connected), a line
"columns NAME ..." and one line of numbers per object in that order.
Positions are (x, y) = (column, row) of pixel centres.

What skimage measures is printed as it gives it (major and minor axes of
the pixel centres' moments; perimeter and perimeter_crofton, 4 directions,
of the region with its holes filled, so of the outer outline only); the
orientation is the angle in radians of the major axis from the row axis,
from skimage's central moments.  The caller converts.  The rest is computed
here from its definition on the region's mask, independently of the
program:
  calipers   the convex hull of the corners of the pixel squares: its
             diameter, its least width (rotating calipers) and its
             perimeter / pi
  ferets     the marching-squares isoline at 1/2 around the outer boundary
             (skimage.measure.find_contours on the padded mask), cut by the
             lines through the centroid at 0, 2, ..., 178 degrees: the
             largest, smallest and mean distance between the farthest
             crossings
  hullperim  the perimeter of the convex hull of that isoline
  length/width  the extent of the pixel squares along the major axis and
             across it
  holes, holearea  background components inside the object, with the
             connectivity opposite the objects'
  het, clump the fraction of pixels with |I - mean| >= 0.1 mean, and the
             fraction of those left after one 3 x 3 erosion of their mask;
             hetbound the pixels exactly on that bound
  radmax/min the largest and smallest distance from the centroid to the
             isoline
"""
import math
import sys

import numpy as np
from scipy import ndimage as ndi
from scipy.spatial import ConvexHull
from skimage import measure, segmentation

COLUMNS = [
    "area", "minx", "miny", "maxx", "maxy", "cx", "cy", "perimeter", "crofton", "eqdiam", "orientation",
    "major", "minor", "mean", "min", "max", "std", "sum", "wcx", "wcy", "euler", "holes", "holearea",
    "extent", "hullperim", "calipmax", "calipmin", "calipmean", "feretmax", "feretmin", "feretmean",
    "length", "width", "het", "hetbound", "clump", "radmax", "radmin",
]


def hull_of(points):
    hull = ConvexHull(points)
    return points[hull.vertices]


def perimeter_of(polygon):
    return float(np.sum(np.hypot(*(np.roll(polygon, -1, axis=0) - polygon).T)))


def calipers(mask, top, left):
    ys, xs = np.nonzero(mask)
    xs = xs + left
    ys = ys + top
    corners = np.concatenate([np.stack([xs + dx, ys + dy], axis=1) for dx in (-0.5, 0.5) for dy in (-0.5, 0.5)])
    hull = hull_of(np.unique(corners, axis=0))
    diff = hull[:, None, :] - hull[None, :, :]
    diameter = float(np.sqrt((diff ** 2).sum(axis=2)).max())
    least = math.inf
    for i in range(len(hull)):
        p, q = hull[i], hull[(i + 1) % len(hull)]
        edge = q - p
        normal = np.array([-edge[1], edge[0]]) / math.hypot(*edge)
        least = min(least, float(np.abs((hull - p) @ normal).max()))
    return diameter, least, perimeter_of(hull) / math.pi


def outer_isoline(mask, top, left, connect8):
    padded = np.pad(mask.astype(float), 1)
    contours = measure.find_contours(padded, 0.5, fully_connected="high" if connect8 else "low")

    def enclosed(c):
        return abs(0.5 * np.sum(c[:, 1] * np.roll(c[:, 0], -1) - np.roll(c[:, 1], -1) * c[:, 0]))

    outer = max(contours, key=enclosed)
    # (row, column) of the padded crop to (x, y) of the image.
    return np.stack([outer[:, 1] + left - 1, outer[:, 0] + top - 1], axis=1)


def ferets(polygon, cx, cy):
    p0 = polygon
    p1 = np.roll(polygon, -1, axis=0)
    lengths = []
    for degrees in range(0, 180, 2):
        a = math.radians(degrees)
        u = np.array([math.cos(a), math.sin(a)])
        n = np.array([-u[1], u[0]])
        s0 = (p0 - [cx, cy]) @ n
        s1 = (p1 - [cx, cy]) @ n
        crossing = (s0 * s1 <= 0) & (s0 != s1)
        f = s0[crossing] / (s0[crossing] - s1[crossing])
        points = p0[crossing] + (p1[crossing] - p0[crossing]) * f[:, None]
        t = (points - [cx, cy]) @ u
        lengths.append(float(t.max() - t.min()) if len(t) else 0.0)
    return max(lengths), min(lengths), sum(lengths) / len(lengths)


def radii(polygon, cx, cy):
    """Largest and smallest distance from the centroid to the polygon."""
    p0 = polygon - [cx, cy]
    p1 = np.roll(p0, -1, axis=0)
    edge = p1 - p0
    t = np.clip(-(p0 * edge).sum(axis=1) / np.maximum((edge ** 2).sum(axis=1), 1e-300), 0, 1)
    nearest = p0 + edge * t[:, None]
    return float(np.hypot(*p0.T).max()), float(np.hypot(*nearest.T).min())


def extents(mask, top, left, theta):
    ys, xs = np.nonzero(mask)
    xs = xs + left
    ys = ys + top
    # Major axis along (row, column) = (cos theta, sin theta).
    major = np.array([math.sin(theta), math.cos(theta)])
    minor = np.array([-major[1], major[0]])
    corners = np.concatenate([np.stack([xs + dx, ys + dy], axis=1) for dx in (-0.5, 0.5) for dy in (-0.5, 0.5)])
    along = corners @ major
    across = corners @ minor
    return float(along.max() - along.min()), float(across.max() - across.min())


def main():
    raw, width, height, bits, low, high, connectivity, clear = sys.argv[1:9]
    width, height, bits = int(width), int(height), int(bits)
    low, high, connectivity, clear = float(low), float(high), int(connectivity), int(clear)
    image = np.fromfile(raw, dtype="<u1" if bits == 8 else "<u2").reshape(height, width)
    mask = (image >= low) & (image <= high)
    connect8 = connectivity == 8
    labels = measure.label(mask, connectivity=2 if connect8 else 1)
    scipy_count = ndi.label(mask, structure=np.ones((3, 3)) if connect8 else None)[1]
    if clear:
        labels = segmentation.clear_border(labels)
    regions = measure.regionprops(labels, intensity_image=image.astype(float))
    print("count %d scipy %d scipy4 %d scipy8 %d"
          % (len(regions), scipy_count, ndi.label(mask)[1], ndi.label(mask, structure=np.ones((3, 3)))[1]))
    print("columns " + " ".join(COLUMNS))
    background = np.ones((3, 3)) if not connect8 else None  # opposite connectivity; None is the cross
    for r in regions:
        top, left, bottom, right = r.bbox
        cy, cx = r.centroid
        values = r.intensity_image[r.image]
        mean = float(values.mean())
        filled = ndi.binary_fill_holes(np.pad(r.image, 1), structure=background)
        holearea = int(filled.sum()) - int(r.area)
        _, holes = ndi.label(filled & ~np.pad(r.image, 1), structure=background)
        wcy, wcx = r.weighted_centroid
        # The outer outline only: the perimeters of the region with its
        # holes filled.
        solid = filled[1:-1, 1:-1]
        # skimage's own orientation takes the sign of the wrong term when
        # both variances are equal (a shape symmetric about a diagonal):
        # the angle of the major axis from the row axis from its central
        # moments, as its general case does.
        mu = r.moments_central
        orientation = 0.5 * math.atan2(2 * mu[1, 1], mu[2, 0] - mu[0, 2])
        polygon = outer_isoline(r.image, top, left, connect8)
        fmax, fmin, fmean = ferets(polygon, cx, cy)
        cmax, cmin, cmean = calipers(r.image, top, left)
        length, width_ = extents(r.image, top, left, orientation)
        # |I - mean| >= 0.1 mean in integers (10 |n I - sum| >= sum), so
        # that a sample exactly on the bound is not decided by rounding.
        ivalues = image[top:bottom, left:right][r.image].astype(np.int64)
        het = 10 * np.abs(ivalues.size * ivalues - ivalues.sum()) >= ivalues.sum()
        bound = 10 * np.abs(ivalues.size * ivalues - ivalues.sum()) == ivalues.sum()
        rmax, rmin = radii(polygon, cx, cy)
        hetmask = np.zeros_like(r.image)
        hetmask[r.image] = het
        eroded = ndi.binary_erosion(hetmask, structure=np.ones((3, 3)), border_value=0)
        row = {
            "area": r.area, "minx": left, "miny": top, "maxx": right - 1, "maxy": bottom - 1, "cx": cx, "cy": cy,
            "perimeter": measure.perimeter(solid, 4), "crofton": measure.perimeter_crofton(solid, 4),
            "eqdiam": r.equivalent_diameter, "orientation": orientation,
            "major": r.major_axis_length, "minor": r.minor_axis_length,
            "mean": mean, "min": float(values.min()), "max": float(values.max()), "std": float(values.std()),
            "sum": float(values.sum()), "wcx": wcx, "wcy": wcy,
            "euler": measure.euler_number(r.image, connectivity=2 if connect8 else 1), "holes": holes,
            "holearea": holearea, "extent": r.extent, "hullperim": perimeter_of(hull_of(polygon)),
            "calipmax": cmax, "calipmin": cmin, "calipmean": cmean, "feretmax": fmax, "feretmin": fmin,
            "feretmean": fmean, "length": length, "width": width_,
            "het": float(het.mean()), "hetbound": int(bound.sum()), "radmax": rmax, "radmin": rmin,
            "clump": float(eroded.sum()) / het.sum() if het.sum() else 0.0,
        }
        print(" ".join("%.9g" % float(row[c]) for c in COLUMNS))


if __name__ == "__main__":
    main()
