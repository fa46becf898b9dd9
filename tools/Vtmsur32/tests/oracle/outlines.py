"""A reader of object outline files (*.out) and the circle polygon, written
from the file layout alone, for the outline tests (outline_file_test.cpp,
outline_macro_test.cpp).

    python3 outlines.py questions.txt

Each line of the file is one question; each answer is one line of numbers.

    file PATH       the binary outline file as this tool writes it: i16 0,
                    "VtWin Blob Outline " CR LF, "v30" CR LF, i16 count N,
                    N point blocks (i16 n, n x (i16 x, i16 y)) and N
                    trailers of 47 bytes (i16 type, index, reserved, name
                    flag, reserved, f64 value, 8 zero bytes, 21 name
                    bytes).  Answer: N, then per object type index
                    reserved1 flag reserved2 value zeros n x0 y0 ... and
                    the 21 name bytes; "error WHY" when the layout is not
                    met (bytes left over, a wrong header, non-zero pad).
    circle L T R B  the closed polygon of the circle inscribed in the box:
                    radius (R - L) / 2 about the box's middle, 2 (R - L)
                    points (at most 31999) from angle 2 pi down to 0 in equal
                    steps,
                    x = sin(t) r + cx, y = cy - cos(t) r rounded half away
                    from zero, repeats of the point before dropped, the
                    first point appended.  Answer: x0 y0 x1 y1 ...
"""
import math
import struct
import sys


def file_answer(path):
    data = open(path, "rb").read()
    head = struct.pack("<h", 0) + b"VtWin Blob Outline \r\nv30\r\n"
    if not data.startswith(head):
        return "error header"
    at = len(head)
    (count,) = struct.unpack_from("<h", data, at)
    at += 2
    blocks = []
    for _ in range(count):
        (n,) = struct.unpack_from("<h", data, at)
        at += 2
        pts = struct.unpack_from("<%dh" % (2 * n), data, at)
        at += 4 * n
        blocks.append(pts)
    out = [count]
    for i in range(count):
        t = struct.unpack_from("<5hd8s21s", data, at)
        at += 47
        kind, index, r1, flag, r2, value, pad, name = t
        if pad != b"\0" * 8:
            return "error pad"
        out += [kind, index, r1, flag, r2, value, len(blocks[i]) // 2]
        out += list(blocks[i])
        out += list(name)
    if at != len(data):
        return "error %d bytes left" % (len(data) - at)
    return " ".join("%.17g" % v for v in out)


def round_half_away(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def circle_answer(l, t, r, b):
    w = r - l
    radius = w / 2.0
    cx = (l + r) / 2.0
    cy = (t + b) / 2.0
    n = min(2 * w, 31999)
    pts = []
    if n >= 2:
        step = 2 * math.pi / (n - 1)
        a = 2 * math.pi
        for _ in range(n):
            p = (round_half_away(math.sin(a) * radius + cx), round_half_away(cy - math.cos(a) * radius))
            if not pts or pts[-1] != p:
                pts.append(p)
            a -= step
        pts.append(pts[0])
    return " ".join("%d %d" % p for p in pts)


def main():
    for line in open(sys.argv[1]):
        words = line.split()
        if not words:
            continue
        if words[0] == "file":
            print(file_answer(line.strip()[5:]))
        elif words[0] == "circle":
            print(circle_answer(*[int(w) for w in words[1:5]]))
        else:
            print("error question")


main()
