"""Background correction of one plane, from the operation library's rules.

usage: background.py method black top left top right bottom image background out

method "subtract": r = image - background + mean(background)
method "divide":   r = (image - k) * mean(background - k) / (background - k),
                   and image - k where the background is not above k
The means are taken over the rectangle (inclusive), the only pixels that
change; results are rounded half up and held within 0 .. top.  Planes are
text files of whole numbers, one row a line.
"""
import sys

import numpy as np


def main():
    method, black, top = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    left, up, right, down = (int(v) for v in sys.argv[4:8])
    image = np.loadtxt(sys.argv[8], dtype=np.float64, ndmin=2)
    background = np.loadtxt(sys.argv[9], dtype=np.float64, ndmin=2)
    a = image[up:down + 1, left:right + 1]
    b = background[up:down + 1, left:right + 1]
    if method == "subtract":
        r = a - b + b.mean()
    else:
        m = (b - black).mean()
        over = b - black
        r = np.where(over > 0, (a - black) * m / np.where(over > 0, over, 1.0), a - black)
    r = np.clip(np.floor(r + 0.5), 0.0, top)
    out = image.copy()
    out[up:down + 1, left:right + 1] = r
    np.savetxt(sys.argv[10], out, fmt="%d")


if __name__ == "__main__":
    main()
