"""The pixels and values along profile paths, from scikit-image and numpy.

    sampling.py IMAGE.raw WIDTH HEIGHT CHANNELS DTYPE QUERIES

IMAGE.raw holds the samples row after row (channels interleaved) in the
native layout of DTYPE (uint8, uint16 or float32).  Every line of QUERIES
is one question; the answers are printed as lines "INDEX KEY NUMBERS...",
INDEX the question's line number from 0:

  line X1 Y1 X2 Y2     sx, sy: skimage.draw.line from (X1, Y1) to (X2, Y2);
                       lx, ly: the same line drawn from its left end;
                       v: the samples at lx, ly, channel after channel
  hband X1 Y1 X2 Y2    mean, std: numpy mean and std(ddof=0) over the rows
                       Y1..Y2 of every column X1..X2, channel after channel
  vband X1 Y1 X2 Y2    the same over the columns X1..X2 of every row Y1..Y2
  points X Y X Y ...   v: the samples at these pixels
  circle CX CY R       px, py: skimage.draw.circle_perimeter
  path X Y X Y ...     px, py: the polyline as skimage.draw.line segments,
                       each inner segment drawn to the pixel one step before
                       its end point (the next one starts there); v: the
                       samples there; dx, dy: the segments drawn whole and
                       cut at their end point instead

Samples outside the image are 0.
"""
import sys

import numpy as np
from skimage import draw


def main():
    raw, width, height, channels, dtype, queries = sys.argv[1:7]
    width, height, channels = int(width), int(height), int(channels)
    image = np.fromfile(raw, dtype=np.dtype(dtype)).astype(np.float64)
    image = image.reshape((height, width, channels))

    def sample(xs, ys):
        """Channel after channel; 0 outside the image."""
        xs = np.asarray(xs, dtype=np.int64)
        ys = np.asarray(ys, dtype=np.int64)
        inside = (xs >= 0) & (ys >= 0) & (xs < width) & (ys < height)
        out = np.zeros((channels, len(xs)))
        out[:, inside] = image[ys[inside], xs[inside], :].T
        return out.ravel()

    def padded(x1, y1, x2, y2):
        """The block of rows y1..y2 and columns x1..x2, zeros outside."""
        block = np.zeros((y2 - y1 + 1, x2 - x1 + 1, channels))
        cx0, cy0 = max(x1, 0), max(y1, 0)
        cx1, cy1 = min(x2, width - 1), min(y2, height - 1)
        if cx0 <= cx1 and cy0 <= cy1:
            block[cy0 - y1:cy1 - y1 + 1, cx0 - x1:cx1 - x1 + 1, :] = image[cy0:cy1 + 1, cx0:cx1 + 1, :]
        return block

    def say(index, key, numbers):
        print(index, key, " ".join(repr(float(n)) for n in numbers))

    with open(queries) as f:
        for index, line in enumerate(f):
            words = line.split()
            if not words:
                continue
            kind, numbers = words[0], [int(w) for w in words[1:]]
            if kind == "line":
                x1, y1, x2, y2 = numbers
                rr, cc = draw.line(y1, x1, y2, x2)
                say(index, "sx", cc)
                say(index, "sy", rr)
                if x1 > x2:
                    x1, y1, x2, y2 = x2, y2, x1, y1
                rr, cc = draw.line(y1, x1, y2, x2)
                say(index, "lx", cc)
                say(index, "ly", rr)
                say(index, "v", sample(cc, rr))
            elif kind in ("hband", "vband"):
                x1, y1, x2, y2 = numbers
                block = padded(x1, y1, x2, y2)
                axis = 0 if kind == "hband" else 1
                say(index, "mean", block.mean(axis=axis).T.ravel())
                say(index, "std", block.std(axis=axis, ddof=0).T.ravel())
            elif kind == "points":
                say(index, "v", sample(numbers[0::2], numbers[1::2]))
            elif kind == "circle":
                cx, cy, r = numbers
                rr, cc = draw.circle_perimeter(cy, cx, r)
                say(index, "px", cc)
                say(index, "py", rr)
            elif kind == "path":
                xs, ys = numbers[0::2], numbers[1::2]
                px, py, dx, dy = [], [], [], []
                for k in range(len(xs) - 1):
                    x0, y0, x1, y1 = xs[k], ys[k], xs[k + 1], ys[k + 1]
                    rr, cc = draw.line(y0, x0, y1, x1)
                    last = k == len(xs) - 2
                    if not last:
                        rr, cc = rr[:-1], cc[:-1]
                    dx.extend(cc)
                    dy.extend(rr)
                    if not last:
                        # An inner segment is the line to the pixel one step
                        # before its end point, drawn whole (the end point is
                        # the next segment's first): one step back on the
                        # longer axis, or on both for a diagonal.
                        sx = (x1 > x0) - (x1 < x0)
                        sy = (y1 > y0) - (y1 < y0)
                        ax, ay = abs(x1 - x0), abs(y1 - y0)
                        if ax == 0 and ay == 0:
                            continue
                        if ax == ay:
                            x1, y1 = x1 - sx, y1 - sy
                        elif ax > ay:
                            x1 = x1 - sx
                        else:
                            y1 = y1 - sy
                        rr, cc = draw.line(y0, x0, y1, x1)
                    px.extend(cc)
                    py.extend(rr)
                say(index, "px", px)
                say(index, "py", py)
                say(index, "v", sample(px, py))
                say(index, "dx", dx)
                say(index, "dy", dy)
            else:
                sys.exit("unknown question: " + kind)


if __name__ == "__main__":
    main()
