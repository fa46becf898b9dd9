#!/usr/bin/env python3
# Writes the seed menu templates of vtsys_menu_template_fuzz, in the
# standard layout (a version word and an offset word, then the items: a
# flags word, for a command item its id word, then the UTF-16 text with
# its terminator), into fuzz/vtsys_menu_template_fuzz/corpus: the charts'
# export and chart-type menus, a tree five pop-ups deep, and a few the
# reader refuses.
import os
import struct

MF_POPUP, MF_END, MF_GRAYED, MF_CHECKED, MF_SEPARATOR_ITEM = 0x10, 0x80, 0x01, 0x08, 0
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vtsys_menu_template_fuzz", "corpus")


def text(t):
    return t.encode("utf-16-le") + b"\0\0"


def popup(t, last=False):
    return struct.pack("<H", MF_POPUP | (MF_END if last else 0)) + text(t)


def item(command, t, last=False, flags=0):
    return struct.pack("<HH", flags | (MF_END if last else 0), command) + text(t)


HEADER = struct.pack("<HH", 0, 0)

export = HEADER + popup("Export Options", True) + item(40004, "データ転送のオプション(&O)...", True)
types = HEADER + popup("ChartTypesPlot", True)
for i, (command, name) in enumerate(
    [(40016, "Plot 2D"), (40015, "Area 2D"), (40014, "Bar 2D"), (40013, "Plot 3D"), (40011, "Area 3D"), (40012, "Bar 3D")]
):
    types += item(command, name, i == 5)


def deep(levels):
    out = HEADER
    for level in range(levels):
        out += popup("Level %d" % level, level == 0)
        out += item(1000 + level, "Item %d" % level)
        out += item(0, "", flags=MF_SEPARATOR_ITEM)
    out += item(2000, "Deepest\tCtrl+D", True, MF_CHECKED)
    for level in range(levels - 1):
        out += item(3000 + level, "Close %d" % level, True, MF_GRAYED)
    return out


five = deep(5)
seeds = {
    "export_menu": export,
    "chart_types_menu": types,
    "five_levels": five,
    # Refused: the end bits do not balance, the text runs off the end, a
    # header only, an offset past the end.
    "unbalanced_missing_end": five[:-len(item(3003, "Close 3", True))] + item(3003, "Close 3"),
    "text_without_terminator": HEADER + struct.pack("<HH", MF_END, 1) + "Open".encode("utf-16-le"),
    "header_only": HEADER,
    "offset_past_end": struct.pack("<HH", 0, 400) + item(1, "x", True),
    "extended_header": struct.pack("<HHI", 1, 4, 0) + item(1, "x", True),
}

os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
