#!/usr/bin/python3
"""Writes the seed files of the workflow toolbar reader's fuzz target.

Usage: /usr/bin/python3 make_toolbar_seeds.py [CORPUS_DIR]

Each seed is a whole toolbar file (*.vtt) assembled from the format's
layout: magic, version, title, start flag, button count, the button
records and the closing 0.  An empty toolbar, text and bitmap buttons
with function templates, the old version, titles in the 16-bit length
form and in two-byte characters.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtwin32_toolbar_fuzz", "corpus")


def string(text):
    data = text.encode("utf-8")
    if len(data) < 0xFF:
        return bytes([len(data)]) + data
    if len(data) < 0xFFFE:
        return b"\xff" + struct.pack("<H", len(data)) + data
    return b"\xff\xff\xff" + struct.pack("<I", len(data)) + data


def wide_string(text):
    units = text.encode("utf-16-le")
    count = len(units) // 2
    prefix = b"\xff\xfe\xff"
    if count < 0xFF:
        return prefix + bytes([count]) + units
    return prefix + b"\xff" + struct.pack("<H", count) + units


def record(label="", description="", name="", code=b"", image_types=0, bitmap=b"",
           initial=0, width=60, height=30, mode=-1, version=0x05000000):
    out = struct.pack("<IIiiii", version, 0x0BADBEEF, initial, width, height, mode)
    out += string(label) + string(description) + string(name if code else "")
    out += struct.pack("<I", len(code)) + code
    out += struct.pack("<I", image_types)
    out += struct.pack("<I", len(bitmap)) + bitmap
    return out


def toolbar(title, records, start=0, version=0x05010000, title_bytes=None):
    out = struct.pack("<II", 0x0CABF00D, version)
    out += title_bytes if title_bytes is not None else string(title)
    out += struct.pack("<II", start, len(records))
    out += b"".join(records)
    return out + struct.pack("<I", 0)


def bitmap(width, height):
    stride = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row += bytes([192, 192, 192]) if (x + y) % 3 else bytes([0, 0, 255])
        pixels += row + bytes(stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def main():
    os.makedirs(CORPUS, exist_ok=True)
    code = b"sub <SubName>\r\n VtBlbCount()\r\nend sub\r\n"
    seeds = {
        "empty.vtt": toolbar("Toolbar", []),
        "text-buttons.vtt": toolbar("Cells", [
            record("Count Cells", "Counts the cells", "VTTB_Count_Cells", code, 0x00120000, initial=80, width=80),
            record("Measure", "", "Measure", b"' helper\r\nsub <SubName>\r\nend sub\r\n", 2, width=80, height=24),
        ], start=1),
        "bitmap-button.vtt": toolbar("Pictures", [
            record("", "Shows the histogram", "Histogram", code, 0, bitmap(8, 6), initial=8, width=8, height=6),
            record("Go", "", "", b"", 0),
        ]),
        "old-version.vtt": toolbar("Old", [record("Old")], version=0x05000000),
        "long-title.vtt": toolbar("T" * 300, [record("x" * 260, "d" * 70)]),
        "wide-title.vtt": toolbar("", [record("W")], title_bytes=wide_string("Z\u00e4hlen \u20ac \U0001F600")),
    }
    for name, data in seeds.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
