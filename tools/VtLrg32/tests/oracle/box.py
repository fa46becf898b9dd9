"""The large box filters as their description states them, in numpy with
scipy.ndimage for the box means: per pass a mean along the rows, then
along the columns, mirrored at the edges without repeating the edge sample
(scipy's mode 'mirror': -i, 2W - 2 - i), each pass's integer means
truncated after adding 0.4999, then the kind's combination with the
unsmoothed samples and the strength, integers clamped to 0..top.

One JSON request a line on standard input:
  {"w", "h", "c" (channels), "kind" (0-4, 4 a plain mean), "kw", "kh"
   (requested sizes), "passes", "strength", "dtype" ("u8", "u16", "f32"),
   "top" (the clamp of integers), "samples": [...] (rows of w x c)}
One answer a line: the kernel sides used, then the samples.
"""
import json
import sys

import numpy as np
from scipy import ndimage


def side(requested, extent):
    """Odd, at most twice the extent minus one, the request cut to 1..4001."""
    return min(max(1, min(requested, 4001)), 2 * extent - 1) | 1


def mean(a, k, axis, integer):
    m = ndimage.uniform_filter1d(a.astype(np.float64), size=k, axis=axis, mode="mirror")
    if integer:
        return np.trunc(m + 0.4999)
    return m.astype(np.float32)


def combine(kind, o, s, k, integer, top):
    if kind in (0, 4):
        return s
    if integer:
        o = o.astype(np.int64)
        s = s.astype(np.int64)
    else:
        k = np.float32(k)
    if kind == 1:
        r = o + (o - s) * k
    elif kind == 2:
        r = (o - s) * k
    else:
        r = (s - o) * k
    return np.clip(r, 0, top) if integer else r.astype(np.float32)


def run(q):
    w, h, c = q["w"], q["h"], q["c"]
    integer = q["dtype"] != "f32"
    a = np.array(q["samples"], dtype=np.float64 if integer else np.float32).reshape(h, w, c)
    if integer:
        a = a.astype(np.int64)
    kw, kh = side(q["kw"], w), side(q["kh"], h)
    for _ in range(max(1, q["passes"])):
        o = a
        s = a
        if kw > 1:
            s = mean(s, kw, 1, integer)
        if kh > 1:
            s = mean(s, kh, 0, integer)
        a = combine(q["kind"], o, s, q["strength"], integer, q["top"])
        a = a.astype(np.int64) if integer else a.astype(np.float32)
    flat = a.flatten()
    if integer:
        body = " ".join(str(int(v)) for v in flat)
    else:
        body = " ".join(repr(float(v)) for v in flat)
    return "%d %d %s" % (kw, kh, body)


for line in sys.stdin:
    line = line.strip()
    if line:
        print(run(json.loads(line)), flush=True)
