"""The expected result of a warp through four point pairs, as the image
operations library documents it (bilinear, pixels mapped from beyond half a
pixel off the edge are 0, the result holds the bounding box of the mapped
corners), computed with numpy and scipy.ndimage; and, for free rotations,
the largest difference from scipy.ndimage.rotate over the inside of the
turned picture.

One JSON request a line on standard input:
  {"w", "h", "c" (channels), "from": [8], "to": [8], "samples": [...],
   "degrees": angle or null}
One answer a line: "W H rotateDiff samples..." (rotateDiff -1 when no
angle was given).
"""
import json
import sys

import numpy as np
from scipy import ndimage


def fit(src, dst):
    """The plane projective transformation taking src points onto dst."""
    a, b = [], []
    for (x, y), (X, Y) in zip(src, dst):
        a.append([x, y, 1, 0, 0, 0, -X * x, -X * y])
        b.append(X)
        a.append([0, 0, 0, x, y, 1, -Y * x, -Y * y])
        b.append(Y)
    m = np.linalg.solve(np.array(a, float), np.array(b, float))
    return np.append(m, 1.0).reshape(3, 3)


def apply(m, x, y):
    w = m[2, 0] * x + m[2, 1] * y + m[2, 2]
    return (m[0, 0] * x + m[0, 1] * y + m[0, 2]) / w, (m[1, 0] * x + m[1, 1] * y + m[1, 2]) / w


def warp(a, src, dst):
    h, w, ch = a.shape
    forward = fit(src, dst)
    back = np.linalg.inv(forward)
    fx, fy = apply(forward, np.array([0, w - 1, w - 1, 0.0]), np.array([0, 0, h - 1, h - 1.0]))
    x0, y0 = np.floor(fx.min() + 1e-9), np.floor(fy.min() + 1e-9)
    W = int(np.ceil(fx.max() - 1e-9) - x0 + 1)
    H = int(np.ceil(fy.max() - 1e-9) - y0 + 1)
    X, Y = np.meshgrid(np.arange(W) + x0, np.arange(H) + y0)
    sx, sy = apply(back, X, Y)
    inside = (sx >= -0.5) & (sy >= -0.5) & (sx <= w - 0.5) & (sy <= h - 0.5)
    out = np.zeros((H, W, ch))
    for k in range(ch):
        out[..., k] = ndimage.map_coordinates(a[..., k], [sy, sx], order=1, mode="nearest")
    out[~inside] = 0
    return out, forward, (x0, y0), sx, sy


def rotate_diff(a, out, forward, origin, sx, sy, degrees):
    """Largest difference from scipy.ndimage.rotate (bilinear, 0 outside),
    its picture moved onto ours by the image centres, over the pixels two
    pixels or more inside the source."""
    h, w, _ = a.shape
    turned = ndimage.rotate(a[..., 0], degrees, reshape=True, order=1, mode="constant", cval=0.0)
    hs, ws = turned.shape
    fcx, fcy = apply(forward, (w - 1) / 2.0, (h - 1) / 2.0)
    dx = (ws - 1) / 2.0 - (fcx - origin[0])
    dy = (hs - 1) / 2.0 - (fcy - origin[1])
    H, W = out.shape[:2]
    X, Y = np.meshgrid(np.arange(W), np.arange(H))
    theirs = ndimage.map_coordinates(turned, [Y + dy, X + dx], order=1, mode="constant", cval=0.0)
    deep = (sx >= 2) & (sy >= 2) & (sx <= w - 3) & (sy <= h - 3)
    return float(np.abs(theirs - out[..., 0])[deep].max()) if deep.any() else 0.0


for line in sys.stdin:
    if not line.strip():
        continue
    q = json.loads(line)
    a = np.array(q["samples"], float).reshape(q["h"], q["w"], q["c"])
    src = np.array(q["from"], float).reshape(4, 2)
    dst = np.array(q["to"], float).reshape(4, 2)
    out, forward, origin, sx, sy = warp(a, src, dst)
    diff = -1.0
    if q.get("degrees") is not None:
        diff = rotate_diff(a, out, forward, origin, sx, sy, q["degrees"])
    print(out.shape[1], out.shape[0], repr(diff), " ".join(repr(float(v)) for v in out.flatten()))
    sys.stdout.flush()
