#!/usr/bin/env python3
"""Writes small valid Olympus folder-form sets as inputs of vtfile32_oif_fuzz:
the ".oif" text, NUL, the property text, NUL, one TIFF frame (every frame
of the set names the same files)."""
import os
import struct
import sys


def tiff(width, height, bits):
    bps = bits // 8
    pixels = bytes((x + y * 7) & 0xFF for y in range(height) for x in range(width * bps))
    entries = [
        (256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, bits), (259, 3, 1, 1),
        (262, 3, 1, 1), (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, height),
        (279, 4, 1, len(pixels)),
    ]
    ifd_size = 2 + 12 * len(entries) + 4
    data_at = 8 + ifd_size
    out = bytearray(b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries)))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        if kind == 3:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    return bytes(out) + pixels


def oif_text(width, height, depth, channels, planes, times, valid, eol="\r\n", z=("1000", "3000", "nm")):
    lines = []
    axis = 2
    for code, count in (("C", channels), ("Z", planes), ("T", times)):
        if count == 0:
            continue
        lines += ["[Axis %d Parameters Common]" % axis, 'AxisCode="%s"' % code, "MaxSize=%d" % count]
        if code == "Z":
            lines += ["StartPosition=%s" % z[0], "EndPosition=%s" % z[1], 'PixUnit="%s"' % z[2]]
        if code == "T":
            lines += ["StartPosition=0", "EndPosition=10", 'PixUnit="s"']
        axis += 1
    lines += ["[Reference Image Parameter]", "ImageWidth=%d" % width, "ImageHeight=%d" % height,
              "ImageDepth=%d" % depth, "WidthConvertValue=0.2", "HeightConvertValue=0.2",
              'WidthUnit="um"', "ValidBitCounts=%s" % valid]
    for c in range(max(channels, 1)):
        lines += ["[Channel %d parameters]" % (c + 1), 'DyeName="%s"' % ("none" if c else "DAPI")]
    lines += ["[ProfileSaveInfo]"]
    for c in range(max(channels, 1)):
        lines += ["LutFileName%d=f.lut" % c]
    for k in range(max(channels, 1) * max(planes, 1) * max(times, 1)):
        lines += ["IniFileName%d=f.pty" % k]
    return eol.join(lines) + eol


def pty_text(eol="\r\n"):
    return eol.join(["[Acquisition Parameters Comm]", "Magnification=60000", "ObjectiveLens NAValue=1400",
                     "[Axis 2 Parameters]", "Number=1", "[Axis 3 Parameters]", "Number=2"]) + eol


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "one_frame": (oif_text(4, 3, 1, 1, 0, 0, "8"), pty_text(), tiff(4, 3, 8)),
        "two_channels_three_planes": (oif_text(4, 3, 1, 2, 3, 0, "8"), pty_text(), tiff(4, 3, 8)),
        "deep_12_bits": (oif_text(4, 3, 2, 1, 2, 0, "12"), pty_text(), tiff(4, 3, 16)),
        "time_axis": (oif_text(2, 2, 1, 1, 0, 11, "8"), pty_text(), tiff(2, 2, 8)),
        "lf_lines": (oif_text(3, 3, 1, 2, 2, 0, "8", "\n"), pty_text("\n"), tiff(3, 3, 8)),
        "cr_lines": (oif_text(3, 3, 1, 1, 3, 0, "8", "\r", ("1", "3", "mm")), pty_text("\r"), tiff(3, 3, 8)),
        "no_line_end": (oif_text(3, 2, 1, 1, 2, 0, "8").rstrip(), pty_text().rstrip(), tiff(3, 2, 8)),
        "wrong_size_frame": (oif_text(5, 5, 1, 1, 2, 0, "8"), pty_text(), tiff(4, 3, 8)),
    }
    for name, (text, pty, frame) in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text.encode() + b"\0" + pty.encode() + b"\0" + frame)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "vtfile32_oif_fuzz", "corpus"))
