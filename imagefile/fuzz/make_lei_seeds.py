#!/usr/bin/env python3
"""Writes small valid Leica LEI series as seeds of vtfile32_lei_fuzz.

Each seed is the block file, four 0xFF bytes, then the bytes every frame
file f0.raw .. f9.raw holds (the fuzz target writes them)."""
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vtfile32_lei_fuzz", "corpus")


def u32(*values):
    return b"".join(struct.pack("<I", v) for v in values)


def fixed(text, chars):
    return text.ljust(chars, "\0")[:chars].encode("utf-16-le")


def counted(text):
    return u32(len(text)) + text.encode("utf-16-le")


def code(name):
    c = [ord(ch) for ch in name] + [0]
    return c[0] | c[1] << 16


def series(width, height, bits, samples, dims, ext="raw", attrs=(), stamps=(), version=0x24000000):
    images = 1
    for _, size, _, _ in dims[2:]:
        images *= size
    images = min(images, 10)
    blocks = []
    blocks.append((10, u32(0, 0, 6) + counted(ext)))
    blocks.append((15, u32(images, width, height, bits, samples)
                   + b"".join(fixed("f%d.raw" % i, 6) for i in range(images))))
    if dims:
        body = u32(0, 0, 0, 0) + counted("255") + counted("0") + counted("") + u32(0, len(dims))
        for name, size, extent, origin in dims:
            body += u32(code(name), size, 0) + counted(extent) + counted(origin)
        body += counted("") + counted("")
        blocks.append((20, body))
    if attrs:
        body = u32(0, 272, 0, 0, len(attrs), 0)
        for kind, desc, value, number in attrs:
            body += fixed("a", 64) + fixed(desc, 32) + fixed(value, 32) + u32(kind, 0) + struct.pack("<d", number)
        blocks.append((30, body))
    if stamps:
        body = u32(0, 0, len(stamps)) + b"".join(fixed(s, 32) for s in stamps)
        blocks.append((40, body))
    first = 16
    at = first + 4 + 8 * (len(blocks) + 1)
    table = u32(len(blocks) + 1)
    data = b""
    for tag, body in blocks:
        table += u32(tag, at + len(data))
        data += u32(tag, 0, 0, 0) + body
    table += u32(0, 0)
    header = u32(0, 0x016033F0, version, first)
    bpp = {8: 1, 12: 2, 16: 2, 32: 4}[bits] * samples
    pixels = bytes((i * 7) & 0xFF for i in range(width * height * bpp))
    return header + table + data + b"\xff\xff\xff\xff" + pixels


def main():
    os.makedirs(OUT, exist_ok=True)
    xy = [("x", 4, "4 um", "0 um"), ("y", 3, "3 um", "0 um")]
    seeds = {
        "plain8": series(4, 3, 8, 1, []),
        "z16": series(4, 3, 16, 1, xy + [("z", 3, "3 um", "1 um")]),
        "ch_z": series(4, 3, 16, 1, xy + [("ch", 2, "2 ", "0 "), ("z", 3, "3 m", "0 m")]),
        "z_ch": series(4, 3, 12, 1, xy + [("z", 2, "2 um", "0 um"), ("ch", 2, "2 ", "0 ")]),
        "ch_z_t": series(2, 2, 8, 1, xy[:1] + [("y", 2, "2 um", "0 um"), ("ch", 2, "2 ", "0 "),
                                               ("z", 2, "2 um", "0 um"), ("t", 2, "4 s", "1 s")]),
        "rgb": series(3, 2, 8, 3, []),
        "float": series(2, 2, 32, 1, xy + [("z", 2, "2 um", "0 um")]),
        "attrs": series(4, 3, 8, 1, xy + [("ch", 2, "2 ", "0 ")], attrs=[
            (5, "SP Mirror (right)", "", 520.0), (5, "SP Mirror (left)", "", 488.0),
            (8, "SP Mirror Stain", "GFP", 0.0), (5, "Numerical Aperture", "", 1.3)]),
        "stamps": series(4, 3, 8, 1, xy + [("t", 2, "2 s", "0 s")],
                         stamps=["2004-05-06 07:08:09:100", "2004-05-06 07:08:10:1"]),
        "version20": series(4, 3, 8, 1, [], version=0x20000000),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
