"""Answers of numpy and exact arithmetic to the derived-feature tests
(meas_derived_test.cpp, meas_delete_test.cpp).

    python3 derived.py questions.txt

Each line is one question, "<kind> <numbers...>"; each answer one line.

    bfline x0 y0 x1 y1 ...      total least squares line by numpy's SVD; the
                                points of smallest and largest x (y when the
                                slope lies outside -1..1) projected on it,
                                rounded half away from zero, and the largest
                                distance of a point from the line:
                                fx0 fy0 fx1 fy1 maxres
    circle3 x0 y0 x1 y1 x2 y2   exact circle through three points: xc yc r
    segpoint ax ay bx by px py  distances from the point to the segment:
                                minimum, maximum (farther end), centre
                                distance (to the segment's middle)
    perp ax ay bx by px py      distance from the point to the infinite line
"""
import sys
from fractions import Fraction
from math import hypot

import numpy as np


def round_half_away(f):
    return int(f + Fraction(1, 2)) if f >= 0 else -int(-f + Fraction(1, 2))


def bfline(v):
    p = np.array(v, dtype=float).reshape(-1, 2)
    c = p.mean(axis=0)
    _, _, vt = np.linalg.svd(p - c)
    d = vt[0]
    by_x = abs(d[0]) >= abs(d[1])
    axis = 0 if by_x else 1
    lo = int(np.argmin(p[:, axis]))
    hi = int(np.argmax(p[:, axis]))

    def foot(q):
        f = c + d * np.dot(q - c, d)
        return [round_half_away(Fraction(float(f[0]))), round_half_away(Fraction(float(f[1])))]

    normal = np.array([-d[1], d[0]])
    res = np.abs((p - c) @ normal)
    return foot(p[lo]) + foot(p[hi]) + [float(res.max())]


def circle3(v):
    (x0, y0), (x1, y1), (x2, y2) = [(Fraction(v[i]), Fraction(v[i + 1])) for i in (0, 2, 4)]
    d = 2 * (x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1))
    s0, s1, s2 = x0 * x0 + y0 * y0, x1 * x1 + y1 * y1, x2 * x2 + y2 * y2
    xc = (s0 * (y1 - y2) + s1 * (y2 - y0) + s2 * (y0 - y1)) / d
    yc = (s0 * (x2 - x1) + s1 * (x0 - x2) + s2 * (x1 - x0)) / d
    return [float(xc), float(yc), hypot(float(x0 - xc), float(y0 - yc))]


def segpoint(v):
    a = np.array(v[0:2], float)
    b = np.array(v[2:4], float)
    p = np.array(v[4:6], float)
    ab = b - a
    t = np.clip(np.dot(p - a, ab) / np.dot(ab, ab), 0, 1)
    near = np.linalg.norm(p - (a + t * ab))
    far = max(np.linalg.norm(p - a), np.linalg.norm(p - b))
    return [near, far, np.linalg.norm(p - (a + b) / 2)]


def perp(v):
    a = np.array(v[0:2], float)
    b = np.array(v[2:4], float)
    p = np.array(v[4:6], float)
    ab = b - a
    return [abs(ab[0] * (p - a)[1] - ab[1] * (p - a)[0]) / np.linalg.norm(ab)]


def main():
    kinds = {"bfline": bfline, "circle3": circle3, "segpoint": segpoint, "perp": perp}
    with open(sys.argv[1]) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            answer = kinds[words[0]]([int(w) for w in words[1:]])
            print(" ".join(repr(float(x)) for x in answer))


main()
