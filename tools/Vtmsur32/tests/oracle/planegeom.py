"""Answers of numpy, scipy, scikit-image and exact arithmetic to the plane
geometry tests (planegeom_test.cpp).

    python3 planegeom.py questions.txt

Each line of the file is one question, "<kind> <numbers...>"; each answer
is one line of numbers (or "none").  Points are integer pairs x y.

    circle x0 y0 x1 y1 ...      scikit-image CircleModel: xc yc r
    geomcircle x0 y0 ...        scipy least_squares on |p - c| - r: xc yc r
    triples x0 y0 ...           the weighted mean of the better half of the
                                circles through the point triples (exact
                                fractions, then float32 as the fit keeps
                                them): xc yc r
    polyfit x0 y0 ...           numpy polyfit of degree 1: m b
    tls x0 y0 ...               total least squares line by numpy's SVD: m b
    foot x0 y0 x1 y1 px py      exact foot of the perpendicular on the line,
                                rounded half away from zero: x y tie
    cross ax0 ay0 ax1 ay1 bx0 by0 bx1 by1
                                exact intersection of the two lines, rounded
                                half away from zero: x y tie, or none
    line x0 y0 x1 y1            scikit-image draw.line: x0 y0 x1 y1 ...
"""
import sys
from fractions import Fraction
from itertools import combinations

import numpy as np


def points(v):
    return np.array(v, dtype=float).reshape(-1, 2)


def round_half_away(f):
    # Fraction -> int, halves away from zero; and whether f was within
    # 1e-9 of a half (where double arithmetic may round either way).
    a = abs(f)
    whole = int(a + Fraction(1, 2))
    tie = abs((a - int(a)) - Fraction(1, 2)) < Fraction(1, 10**9)
    return (whole if f >= 0 else -whole), tie


def circle(v):
    from skimage.measure import CircleModel

    model = CircleModel()
    if not model.estimate(points(v)):
        return "none"
    return "%.17g %.17g %.17g" % tuple(model.params)


def geomcircle(v):
    from scipy.optimize import least_squares

    p = points(v)
    x, y = p[:, 0], p[:, 1]
    a = np.c_[x, y, np.ones_like(x)]
    s = np.linalg.lstsq(a, x * x + y * y, rcond=None)[0]
    xc, yc = s[0] / 2, s[1] / 2
    r = np.sqrt(s[2] + xc * xc + yc * yc)
    fit = least_squares(
        lambda c: np.hypot(x - c[0], y - c[1]) - c[2], [xc, yc, r], xtol=1e-15, ftol=1e-15, gtol=1e-15
    )
    return "%.17g %.17g %.17g" % tuple(fit.x)


def exact_circle(p0, p1, p2):
    (x0, y0), (x1, y1), (x2, y2) = p0, p1, p2
    d = 2 * ((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0))
    if d == 0:
        return None
    a1 = x1 * x1 + y1 * y1 - x0 * x0 - y0 * y0
    a2 = x2 * x2 + y2 * y2 - x0 * x0 - y0 * y0
    cx = Fraction(a1 * (y2 - y0) - a2 * (y1 - y0), d)
    cy = Fraction(a2 * (x1 - x0) - a1 * (x2 - x0), d)
    r = float(np.sqrt(float((x0 - cx) ** 2 + (y0 - cy) ** 2)))
    return cx, cy, r


def colex(n):
    # 3-combinations of 0..n-1 in colexicographic order.
    return sorted(combinations(range(n), 3), key=lambda c: c[::-1])


def triples(v):
    p = [(int(v[i]), int(v[i + 1])) for i in range(0, len(v), 2)]
    kept = []
    for c in colex(len(p)):
        a, b, d = (p[i] for i in c)
        circ = exact_circle(a, b, d)
        if circ is None:
            continue
        sides = [(q[0] - s[0]) ** 2 + (q[1] - s[1]) ** 2 for q, s in ((a, b), (b, d), (a, d))]
        f32 = np.float32
        kept.append((f32(circ[2]), f32(float(circ[0])), f32(float(circ[1])), f32(min(sides))))
    if not kept:
        return "none"
    kept.sort(key=lambda k: -k[3])  # stable: equal weights keep their order
    if len(kept) > 1:
        kept = kept[: len(kept) // 2]
    w = sum(float(k[3]) for k in kept)
    r = sum(float(k[0]) * float(k[3]) for k in kept) / w
    x = sum(float(k[1]) * float(k[3]) for k in kept) / w
    y = sum(float(k[2]) * float(k[3]) for k in kept) / w
    return "%.17g %.17g %.17g" % (x, y, r)


def polyfit(v):
    p = points(v)
    m, b = np.polyfit(p[:, 0], p[:, 1], 1)
    return "%.17g %.17g" % (m, b)


def tls(v):
    p = points(v)
    mean = p.mean(axis=0)
    _, _, vt = np.linalg.svd(p - mean)
    dx, dy = vt[0]
    m = dy / dx
    return "%.17g %.17g" % (m, mean[1] - m * mean[0])


def foot(v):
    x0, y0, x1, y1, px, py = (Fraction(int(a)) for a in v)
    dx, dy = x1 - x0, y1 - y0
    t = ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)
    fx, tx = round_half_away(x0 + t * dx)
    fy, ty = round_half_away(y0 + t * dy)
    return "%d %d %d" % (fx, fy, int(tx or ty))


def cross(v):
    ax0, ay0, ax1, ay1, bx0, by0, bx1, by1 = (Fraction(int(a)) for a in v)
    d = (ax1 - ax0) * (by1 - by0) - (ay1 - ay0) * (bx1 - bx0)
    if d == 0:
        return "none"
    s = ((bx0 - ax0) * (by1 - by0) - (by0 - ay0) * (bx1 - bx0)) / d
    x, tx = round_half_away(ax0 + s * (ax1 - ax0))
    y, ty = round_half_away(ay0 + s * (ay1 - ay0))
    return "%d %d %d" % (x, y, int(tx or ty))


def line(v):
    from skimage.draw import line as draw_line

    x0, y0, x1, y1 = (int(a) for a in v)
    rows, cols = draw_line(y0, x0, y1, x1)
    return " ".join("%d %d" % (c, r) for r, c in zip(rows, cols))


KINDS = {
    "circle": circle,
    "geomcircle": geomcircle,
    "triples": triples,
    "polyfit": polyfit,
    "tls": tls,
    "foot": foot,
    "cross": cross,
    "line": line,
}


def main():
    with open(sys.argv[1]) as questions:
        for q in questions:
            words = q.split()
            if words:
                print(KINDS[words[0]]([float(w) for w in words[1:]]))


if __name__ == "__main__":
    main()
