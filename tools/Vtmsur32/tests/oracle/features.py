"""Answers of exact arithmetic, numpy and scipy to the feature tests
(features_test.cpp, geometry_test.cpp).

    python3 features.py questions.txt

Each line of the file is one question, "<kind> <numbers...>"; each answer
is one line of numbers (or "none").  Pixel points are integer pairs x y,
sx and sy the calibrated size of a pixel along x and y; y grows downwards.

    line x0 y0 x1 y1 sx sy      calibrated length; the direction from
                                point 0 to point 1 in degrees clockwise
                                from straight up (0-360); the same
                                direction counter-clockwise from the x axis
    ellipse w h sx sy           area and perimeter (scipy.special.ellipe)
                                of the ellipse inscribed in a w x h pixel
                                box
    pointline px py x0 y0 x1 y1 sx sy
                                distance of the point from the infinite
                                line, from the segment, and from the
                                farther end
    circles cx1 cy1 r1 cx2 cy2 r2 s
                                smallest and largest distance between two
                                circles and between their centres, pixels
                                of side s
    armangle ax0 ay0 ax1 ay1 bx0 by0 bx1 by1
                                the clockwise angle on the screen from arm
                                a to arm b, each arm pointing from the
                                lines' crossing to its farther end: degrees
                                0-360, or none for parallel lines
    stats v...                  numpy over the values: count mean std
                                (population) min max range sum, or none
"""
import math
import sys
from fractions import Fraction

import numpy as np
from scipy.special import ellipe


def line(v):
    x0, y0, x1, y1, sx, sy = v
    dx, dy = (x1 - x0) * sx, (y1 - y0) * sy
    from_x = math.degrees(math.atan2(-dy, dx)) % 360
    clockwise_from_up = (90 - from_x) % 360
    return "%.17g %.17g %.17g" % (math.hypot(dx, dy), clockwise_from_up, from_x)


def ellipse(v):
    w, h, sx, sy = v
    a, b = sorted((w * sx / 2, h * sy / 2), reverse=True)
    m = 1 - (b / a) ** 2
    return "%.17g %.17g" % (math.pi * a * b, 4 * a * ellipe(m))


def pointline(v):
    px, py, x0, y0, x1, y1 = (Fraction(int(a)) for a in v[:6])
    sx, sy = (Fraction(a).limit_denominator(10**9) for a in v[6:])
    p = (px * sx, py * sy)
    s = (x0 * sx, y0 * sy)
    e = (x1 * sx, y1 * sy)
    d = (e[0] - s[0], e[1] - s[1])
    len2 = d[0] ** 2 + d[1] ** 2
    t = ((p[0] - s[0]) * d[0] + (p[1] - s[1]) * d[1]) / len2

    def dist2(a, b):
        return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2

    foot = (s[0] + t * d[0], s[1] + t * d[1])
    tc = min(max(t, Fraction(0)), Fraction(1))
    near = (s[0] + tc * d[0], s[1] + tc * d[1])
    far = max(dist2(p, s), dist2(p, e))
    return "%.17g %.17g %.17g" % (
        math.sqrt(dist2(p, foot)),
        math.sqrt(dist2(p, near)),
        math.sqrt(far),
    )


def circles(v):
    cx1, cy1, r1, cx2, cy2, r2, s = v
    d = math.hypot(cx2 - cx1, cy2 - cy1)
    gap = max(0.0, d - r1 - r2)
    return "%.17g %.17g %.17g" % (gap * s, (d + r1 + r2) * s, d * s)


def armangle(v):
    ax0, ay0, ax1, ay1, bx0, by0, bx1, by1 = (Fraction(int(a)) for a in v)
    d = (ax1 - ax0) * (by1 - by0) - (ay1 - ay0) * (bx1 - bx0)
    if d == 0:
        return "none"
    u = ((bx0 - ax0) * (by1 - by0) - (by0 - ay0) * (bx1 - bx0)) / d
    x = (ax0 + u * (ax1 - ax0), ay0 + u * (ay1 - ay0))

    def arm(p0, p1):
        far = max((p0, p1), key=lambda p: (p[0] - x[0]) ** 2 + (p[1] - x[1]) ** 2)
        return (float(far[0] - x[0]), float(far[1] - x[1]))

    a = arm((ax0, ay0), (ax1, ay1))
    b = arm((bx0, by0), (bx1, by1))
    cross = a[0] * b[1] - a[1] * b[0]
    dot = a[0] * b[0] + a[1] * b[1]
    return "%.17g" % (math.degrees(math.atan2(cross, dot)) % 360)


def stats(v):
    if not v:
        return "none"
    a = np.array(v, dtype=float)
    return " ".join(
        "%.17g" % x for x in (a.size, a.mean(), a.std(), a.min(), a.max(), np.ptp(a), a.sum())
    )


KINDS = {
    "line": line,
    "ellipse": ellipse,
    "pointline": pointline,
    "circles": circles,
    "armangle": armangle,
    "stats": stats,
}


def main():
    with open(sys.argv[1]) as questions:
        for q in questions:
            words = q.split()
            if words:
                print(KINDS[words[0]]([float(w) for w in words[1:]]))


if __name__ == "__main__":
    main()
