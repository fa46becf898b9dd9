"""Oracle of the FFT tool's tests: numpy's answers to questions about
images, one JSON object a line on standard input, one line of numbers a
question on standard output.

  {"op": "spectrum", "w": W, "h": H, "px": [...], "float": 0 | 1}
      The image padded to power-of-two sides with its mean (the area at the
      top left; rounded unless the image is floating point), its 2-D DFT
      unnormalised, shifted so that the zero frequency sits at (pw / 2,
      ph / 2): pw ph, then pw x ph magnitudes,
      then pw x ph phases (radians), row after row.
  {"op": "filter", "w": W, "h": H, "px": [...], "pass": "lo" | "hi",
   "rx": RX, "ry": RY, "ellipse": 0 | 1, "keepzero": 0 | 1}
      The padded image through a mask on its frequencies k (signed integer
      indices): low pass keeps |kx| <= RX and |ky| <= RY (the ellipse:
      (kx / RX)^2 + (ky / RY)^2 <= 1), high pass the rest (with keepzero
      also k = 0); transformed back, the real part rounded and clipped to
      0..255, the top-left W x H: W H, then the samples.
  {"op": "spike", "w": W, "h": H, "px": [...], "x1": X1, "y1": Y1,
   "x2": X2, "y2": Y2, "symmetric": 0 | 1, "boost": 0 | 1}
      As "filter" with a mask that removes (boost: doubles) the
      frequencies X1 <= kx <= X2, Y1 <= ky <= Y2 (signed integer indices)
      and with symmetric also their mirror -k.
"""
import json
import sys

import numpy as np


def padded(q):
    w, h = q["w"], q["h"]
    a = np.array(q["px"], dtype=np.float64).reshape(h, w)
    pw = 2
    while pw < w:
        pw *= 2
    ph = 2
    while ph < h:
        ph *= 2
    # An integer image holds its mean rounded (halves up).
    mean = a.mean() if q.get("float") else np.floor(a.mean() + 0.5)
    out = np.full((ph, pw), mean)
    out[:h, :w] = a
    return out


def spectrum(q):
    a = padded(q)
    ph, pw = a.shape
    f = np.fft.fftshift(np.fft.fft2(a))
    values = [pw, ph] + list(np.abs(f).flatten()) + list(np.angle(f).flatten())
    return " ".join(repr(float(v)) for v in values)


def filtered(q):
    a = padded(q)
    ph, pw = a.shape
    kx = np.rint(np.fft.fftfreq(pw) * pw).astype(np.int64)[None, :]
    ky = np.rint(np.fft.fftfreq(ph) * ph).astype(np.int64)[:, None]
    rx, ry = abs(int(q["rx"])), abs(int(q["ry"]))
    if q.get("ellipse"):
        inside = kx * kx * ry * ry + ky * ky * rx * rx <= rx * rx * ry * ry
    else:
        inside = (np.abs(kx) <= rx) & (np.abs(ky) <= ry)
    mask = inside if q["pass"] == "lo" else ~inside
    if q["pass"] == "hi" and q.get("keepzero"):
        mask = mask | ((kx == 0) & (ky == 0))
    out = np.fft.ifft2(np.fft.fft2(a) * mask).real
    out = np.clip(np.rint(out), 0, 255)[: q["h"], : q["w"]]
    return " ".join(str(int(v)) for v in [q["w"], q["h"]] + list(out.flatten()))


def spiked(q):
    a = padded(q)
    ph, pw = a.shape
    kx = np.rint(np.fft.fftfreq(pw) * pw).astype(np.int64)[None, :]
    ky = np.rint(np.fft.fftfreq(ph) * ph).astype(np.int64)[:, None]

    def region(sx, sy):
        return (sx >= q["x1"]) & (sx <= q["x2"]) & (sy >= q["y1"]) & (sy <= q["y2"])

    inside = region(kx, ky)
    if q.get("symmetric"):
        inside = inside | region(-kx, -ky)
    mask = np.where(inside, 2.0 if q.get("boost") else 0.0, 1.0)
    out = np.fft.ifft2(np.fft.fft2(a) * mask).real
    out = np.clip(np.rint(out), 0, 255)[: q["h"], : q["w"]]
    return " ".join(str(int(v)) for v in [q["w"], q["h"]] + list(out.flatten()))


def main():
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        q = json.loads(line)
        answer = {"spectrum": spectrum, "filter": filtered, "spike": spiked}[q["op"]]
        print(answer(q))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
