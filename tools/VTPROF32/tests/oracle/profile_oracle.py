"""What a profile over the test image must hold, from numpy indexing and
scikit-image's pixel walk.

The test image is img[y, x] = (7x + 13y + (x*y mod 17)) mod 251 of the
size given.  Reads one JSON object {"w", "h", "cases": [...]} on stdin and
prints, for each case, one line of its expected values (repr, blank
separated):
  {"kind": "line", "p": [x1, y1, x2, y2]}    the pixels skimage.draw.line
      visits from the left end (a vertical line from its first point)
  {"kind": "band", "dir": "h"|"v", "p": [x1, y1, x2, y2], "sd": bool}
      the mean (or population standard deviation) over the band's rows
      ("h": one sample per column) or columns ("v": one per row)
  {"kind": "free", "pts": [[x, y], ...]}     the polyline's pixels, each
      inner segment's end point being the next one's first
  {"kind": "at", "pts": [[x, y], ...]}       the values at those pixels
"""
import json
import sys

import numpy as np
from skimage import draw


def image(w, h):
    y, x = np.mgrid[0:h, 0:w]
    return ((7 * x + 13 * y + (x * y) % 17) % 251).astype(np.float64)


def walk(x0, y0, x1, y1):
    rr, cc = draw.line(y0, x0, y1, x1)
    return list(zip(cc.tolist(), rr.tolist()))


def expected(img, case):
    kind = case["kind"]
    if kind == "line":
        x1, y1, x2, y2 = case["p"]
        if x1 > x2:
            x1, y1, x2, y2 = x2, y2, x1, y1
        return [img[y, x] for x, y in walk(x1, y1, x2, y2)]
    if kind == "band":
        x1, y1, x2, y2 = case["p"]
        block = img[y1:y2 + 1, x1:x2 + 1]
        axis = 0 if case["dir"] == "h" else 1
        values = block.std(axis=axis, ddof=0) if case.get("sd") else block.mean(axis=axis)
        return values.tolist()
    if kind == "free":
        pts = case["pts"]
        out = []
        for k in range(len(pts) - 1):
            seg = walk(pts[k][0], pts[k][1], pts[k + 1][0], pts[k + 1][1])
            if k < len(pts) - 2:
                seg = seg[:-1]
            out += seg
        return [img[y, x] for x, y in out]
    if kind == "at":
        return [img[y, x] for x, y in case["pts"]]
    raise ValueError(kind)


def main():
    request = json.load(sys.stdin)
    img = image(request["w"], request["h"])
    for c in request["cases"]:
        print(" ".join(repr(float(v)) for v in expected(img, c)))


if __name__ == "__main__":
    main()
