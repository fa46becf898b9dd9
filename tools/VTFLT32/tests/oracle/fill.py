#!/usr/bin/python3
"""Reference pixels of the fill tool's colourize, pattern and texture fills,
written from the formulas of the fill's description (not from the tool).

usage: fill.py CASES

CASES is a text file of one case a line:
  KIND TTYPE PTYPE T W H PW PH LEFT TOP TMIN TMAX PMIN PMAX R G B IN PAT OUT
KIND is pattern, texture, hue or tint; TTYPE and PTYPE are image type codes
(1 8-bit grey, 3 24-bit, 4 12-bit grey, 5 float, 6 16-bit grey, 8 36-bit,
9 48-bit colour); T the transparency; W x H the filled area at image column
LEFT, row TOP; PW x PH the pattern; TMIN/TMAX and PMIN/PMAX the intensity
ranges of a float target and pattern; R G B the fill colour (hue, tint).
IN holds the area's samples (channels interleaved), PAT the pattern's, both
little-endian doubles row after row; OUT receives the expected samples.

Integer arithmetic is numpy int64 with divisions truncating toward zero, as
the description's integer divisions; float targets in float64 then cast to
float32.  Level changes between depths go full range to full range,
rounded: S(v) = (v x top + ptop / 2) / ptop.  On 36- and 48-bit images the
fill colour's hue goes round the circle sector for sector (H x W / 42) and
its saturation is a level (S x M / 255, rounded).
"""
import sys

import numpy as np

COLOUR = {3, 8, 9}
TOP = {1: 255, 3: 255, 4: 4095, 8: 4095, 6: 65535, 9: 65535}


def tdiv(a, b):
    """C's integer division: truncation toward zero."""
    a = np.asarray(a, dtype=np.int64)
    b = np.asarray(b, dtype=np.int64)
    q = np.abs(a) // np.abs(b)
    return np.where((a < 0) != (b < 0), -q, q)


def scale(v, ptop, top):
    return v if ptop == top else (v * top + ptop // 2) // ptop


def hsv(c0, c1, c2, top, sector, limit):
    v = np.maximum(np.maximum(c0, c1), c2)
    d = v - np.minimum(np.minimum(c0, c1), c2)
    s = np.where(v == 0, 0, (d * top + v // 2) // np.maximum(v, 1))
    dd = np.maximum(d, 1)
    c0_larger = c0 > c1
    larger = np.where(c0_larger, c0, c1)
    h = np.where(c2 > larger, tdiv((4 * d + c0 - c1) * sector, dd),
                 np.where(c0_larger, tdiv((c1 - c2) * sector, dd), tdiv((2 * d + c2 - c0) * sector, dd)))
    h = np.where(h < 0, h + limit, h)
    h = np.minimum(h, limit)
    h = np.where(s == 0, top, h)
    return h, s, v


def rgb(h, s, v, top, sector, limit):
    c = (s * v + top // 2) // top
    f = ((h % sector) * c + sector // 2) // sector
    lo = v - c
    sec = h // sector
    sec = np.where(sec == 6, 0, sec)
    conds = [sec == k for k in range(6)]
    o0 = np.select(conds, [v, v - f, lo, lo, lo + f, v])
    o1 = np.select(conds, [lo + f, v, v, v - f, lo, lo])
    o2 = np.select(conds, [lo, lo, lo + f, v, v, v - f])
    grey = (s == 0) | (h > limit)
    return [np.where(grey, v, o) for o in (o0, o1, o2)]


def model(top):
    sector = {255: 42, 4095: 682, 65535: 10922}[top]
    return top, sector, 6 * sector


def colourize(kind, top, t, img, colour):
    m = model(top)
    fh, fs, _ = hsv(*[np.int64(c) for c in colour], *model(255))
    fh, fs = int(fh), int(fs)
    if top != 255:
        # the hue sector for sector round the circle, the saturation as a level
        fh = top if fh > 252 else fh * m[1] // 42
        fs = (fs * top + 127) // 255
    px = img.astype(np.int64)
    h, s, v = hsv(px[..., 0], px[..., 1], px[..., 2], *m)
    h = np.full_like(h, fh)
    if kind == "tint":
        s = np.full_like(s, fs)
    out = np.stack(rgb(h, s, v, *m), axis=-1)
    return np.clip(tdiv(px * t + out * (100 - t), 100), 0, top)


def fill(case):
    (kind, ttype, ptype, t, w, h, pw, ph, left, top_row, tmin, tmax, pmin, pmax, r, g, b, src, pat, dst) = case
    ttype, ptype, t, w, h, pw, ph, left, top_row = map(int, (ttype, ptype, t, w, h, pw, ph, left, top_row))
    tmin, tmax, pmin, pmax = map(float, (tmin, tmax, pmin, pmax))
    tch = 3 if ttype in COLOUR else 1
    pch = 3 if ptype in COLOUR else 1
    img = np.fromfile(src, dtype="<f8").reshape(h, w, tch)
    if kind in ("hue", "tint"):
        out = colourize(kind, TOP[ttype], t, img, (int(r), int(g), int(b)))
        out.astype("<f8").tofile(dst)
        return
    pattern = np.fromfile(pat, dtype="<f8").reshape(ph, pw, pch)
    rows = (top_row + np.arange(h)) % ph
    cols = (left + np.arange(w)) % pw
    p = pattern[rows][:, cols]  # the tile under every pixel
    wt = 100 - t
    if ttype == 5:
        if ptype == 5:
            e = (tmax - tmin) / (pmax - pmin)
            level = p[..., 0] - pmin
        else:
            e = (tmax - tmin) / 255.0
            ptop = TOP[ptype]
            base = p.sum(axis=-1) * 0.33333334 if pch == 3 else p[..., 0]
            level = base * 255.0 / ptop
        out = ((img[..., 0].astype(np.float32).astype(np.float64) * t + wt * e * level) * 0.01).astype(np.float32)
        out.astype("<f8").tofile(dst)
        return
    top = TOP[ttype]
    old = img.astype(np.int64)
    if ptype == 5:
        off = p[..., 0] - pmin
        grey_level = np.trunc(off * (top / (pmax - pmin))).astype(np.int64)
        if kind == "texture":
            level = grey_level
        elif ttype in COLOUR and top != 255:
            term = np.trunc(off * top / (pmax - pmin) * wt).astype(np.int64)
        else:
            term = wt * grey_level
        if kind != "texture":
            term = np.repeat(term[..., None], tch, axis=-1)
    else:
        ptop = TOP[ptype]
        pv = p.astype(np.int64)
        mean = pv.sum(axis=-1) // 3 if pch == 3 else pv[..., 0]
        if kind == "texture":
            level = scale(mean, ptop, top)
        elif ttype in COLOUR:
            comps = pv if pch == 3 else np.repeat(pv, 3, axis=-1)
            term = wt * scale(comps, ptop, top)
        else:
            term = (wt * scale(mean, ptop, top))[..., None]
    if kind == "texture":
        lum = old.sum(axis=-1) // 3
        l2 = tdiv(lum * t + level * wt, 100)
        safe = np.maximum(lum, 1)[..., None]
        out = np.where(lum[..., None] == 0, l2[..., None], tdiv(old * l2[..., None], safe))
    else:
        out = tdiv(old * t + term, 100)
    np.clip(out, 0, top).astype("<f8").tofile(dst)


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            if line.strip():
                fill(line.split())


if __name__ == "__main__":
    main()
