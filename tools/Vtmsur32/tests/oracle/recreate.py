"""Answers of numpy and exact arithmetic to the re-creation tests
(meas_recreate_test.cpp, meas_recreate_stubs_test.cpp).

    python3 recreate.py questions.txt

Each line of the file is one question, "<kind> <numbers...>"; each answer
is one line of numbers.  Points are integer pairs x y.

    path x0 y0 x1 y1 ...        the length of the open polyline
    ring x0 y0 x1 y1 ...        the perimeter of the closed polygon
    box x0 y0 x1 y1             area and perimeter of the axis-parallel box
    radius cx cy px py          the distance from the centre to the point
    circumcircle x0 y0 x1 y1 x2 y2
                                the circle through the three points (exact
                                fractions): xc yc r
"""
import sys
from fractions import Fraction

import numpy as np


def pairs(v):
    return np.array(v, dtype=float).reshape(-1, 2)


def path(v):
    p = pairs(v)
    return "%.12g" % np.sum(np.hypot(*np.diff(p, axis=0).T))


def ring(v):
    p = pairs(v)
    q = np.vstack([p, p[:1]])
    return "%.12g" % np.sum(np.hypot(*np.diff(q, axis=0).T))


def box(v):
    x0, y0, x1, y1 = v
    w, h = abs(x1 - x0), abs(y1 - y0)
    return "%.12g %.12g" % (w * h, 2 * (w + h))


def radius(v):
    cx, cy, px, py = v
    return "%.12g" % np.hypot(px - cx, py - cy)


def circumcircle(v):
    (ax, ay), (bx, by), (cx, cy) = [(Fraction(int(v[i])), Fraction(int(v[i + 1]))) for i in (0, 2, 4)]
    d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by))
    ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d
    uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d
    r = np.hypot(float(ax - ux), float(ay - uy))
    return "%.12g %.12g %.12g" % (float(ux), float(uy), r)


KINDS = {"path": path, "ring": ring, "box": box, "radius": radius, "circumcircle": circumcircle}


def main():
    with open(sys.argv[1]) as questions:
        for q in questions:
            words = q.split()
            if words:
                print(KINDS[words[0]]([float(w) for w in words[1:]]))


if __name__ == "__main__":
    main()
