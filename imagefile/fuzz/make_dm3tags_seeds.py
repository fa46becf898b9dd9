#!/usr/bin/python3
"""Seed inputs of vtfile32_dm3tags_fuzz: small valid tag streams of every
version and byte order, assembled byte by byte here (not by the library's
writer), written to vtfile32_dm3tags_fuzz/corpus/ beside this script.

Usage: /usr/bin/python3 make_dm3tags_seeds.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "vtfile32_dm3tags_fuzz", "corpus")

# simple type words -> struct format letter
SIMPLE = {2: "h", 3: "i", 4: "H", 5: "I", 6: "f", 7: "d", 8: "B", 9: "b", 10: "B"}
CODES = {2: b"shor", 3: b"long", 6: b"sing", 7: b"doub", 8: b"bool", 9: b"TEXT", 10: b"zzzz"}


def be32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def label16(text):
    raw = text.encode("latin-1")
    return struct.pack(">H", len(raw)) + raw


def pack(words, values, little):
    """Bytes of values laid out by simple words (a flat list of codes)."""
    order = "<" if little else ">"
    return b"".join(struct.pack(order + SIMPLE[w], v) for w, v in zip(words, values))


# A node: ("group", sorted, [(label, node)...]) or ("data", type_words,
# element_codes, values) where element_codes are the simple codes of the
# values in order.


def v3_group(node, little):
    _, is_sorted, entries = node
    out = bytes([1 if is_sorted else 0, 0]) + be32(len(entries))
    for label, child in entries:
        if child[0] == "group":
            out += b"\x14" + label16(label) + v3_group(child, little)
        else:
            _, words, codes, values = child
            out += b"\x15" + label16(label) + b"%%%%" + be32(len(words))
            out += b"".join(be32(w) for w in words) + pack(codes, values, little)
    return out


def v3_file(node, little):
    body = v3_group(node, little)
    return be32(3) + be32(len(body) + 4) + be32(1 if little else 0) + body + be32(0) + be32(0)


def v2_group(node):
    _, is_sorted, entries = node
    out = bytes([1 if is_sorted else 0, 1]) + be32(len(entries))
    for label, child in entries:
        if child[0] == "group":
            out += b"\x14" + label16(label) + v2_group(child)
        else:
            _, words, codes, values = child
            data = pack(codes, values, False)
            code = CODES.get(codes[0], b"zzzz") if len(set(codes)) == 1 else None
            if code is not None and len(words) in (1, 3):
                out += b"\x15" + label16(label) + code
            else:
                out += b"\x15" + label16(label) + b"%%%%" + be32(len(words)) + b"".join(be32(w) for w in words)
            out += be32(len(data)) + data
    return out


def v2_file(node):
    return be32(2) + be32(0) + v2_group(node) + be32(0) + be32(0)


def chunk(code, payload):
    return be32(code) + be32(len(payload)) + payload


def v1_group(node):
    _, is_sorted, entries = node
    body = be32(len(entries))
    for label, child in entries:
        entry = chunk(4, label16(label))
        if child[0] == "group":
            entry += chunk(5, v1_group(child))
        else:
            _, words, codes, values = child
            entry += chunk(6, CODES[codes[0]]) + chunk(7, pack(codes, values, False))
        body += entry + be32(0) + be32(0)
    return chunk(8, bytes([1 if is_sorted else 0])) + chunk(2, body) + chunk(3, b"\x01") + be32(0) + be32(0)


def v1_file(node):
    return be32(1) + be32(0) + v1_group(node) + be32(0) + be32(0)


def data(code, value):
    return ("data", [code], [code], [value])


def array(code, values):
    return ("data", [20, code, len(values)], [code] * len(values), values)


def group(entries, is_sorted=True):
    return ("group", is_sorted, entries)


def lst(nodes):
    return group([("", n) for n in nodes], False)


def image(dtype, w, h):
    pixels = [(x * 3 + y * 7) % 200 - 100 for y in range(h) for x in range(w)]
    return group([
        ("ImageData", group([
            ("Calibrations", group([
                ("Brightness", group([("Origin", data(6, 0.0)), ("Scale", data(6, 1.0)),
                                      ("Units", array(4, [ord(c) for c in "counts"]))])),
                ("Dimension", lst([group([("Origin", data(6, 0.5)), ("Scale", data(6, 2.0)),
                                          ("Units", array(4, [ord("n"), ord("m")]))])] * 2)),
            ])),
            ("Data", array(2, pixels)),
            ("DataType", data(3, dtype)),
            ("Dimensions", lst([data(3, w), data(3, h)])),
        ])),
        ("ImageTags", group([("Microscope Info", group([("Voltage", data(7, 200000.0))]))])),
        ("Name", array(4, [ord(c) for c in "cell"])),
    ])


def trees():
    small = group([("a", data(3, 7)), ("L", lst([data(2, 1), data(2, 2)]))])
    scalars = group([
        ("bool", data(8, 1)), ("char", data(9, -5)), ("double", data(7, -2.5)),
        ("float", data(6, 3.25)), ("long", data(3, -100000)), ("short", data(2, -300)),
        ("uchar", data(10, 200)), ("ulong", data(5, 4000000000)), ("ushort", data(4, 60000)),
    ])
    structs = group([
        ("complex", ("data", [15, 0, 2, 0, 6, 0, 6], [6, 6], [1.5, -0.5])),
        ("rect", ("data", [15, 0, 4, 0, 2, 0, 2, 0, 2, 0, 2], [2, 2, 2, 2], [1, 2, 3, 4])),
        ("rects", ("data", [20, 15, 0, 2, 0, 3, 0, 7, 2], [3, 7, 3, 7], [1, 0.5, -2, 8.0])),
    ])
    lazy = group([("big", array(2, list(range(-100, 100)))), ("text", array(9, [ord(c) for c in "x" * 150]))])
    nested = group([("a", group([("b", group([("c", group([("d", data(3, 1))]))]))]))])
    dm = group([("ImageList", lst([image(1, 8, 4), image(1, 16, 2)])),
                ("Thumbnails", lst([group([("ImageIndex", data(3, 1))])]))])
    return {"small": small, "scalars": scalars, "structs": structs, "lazy": lazy, "nested": nested, "image": dm}


def coded_only(node):
    """Whether every data tag has a four-character code (version 1)."""
    if node[0] == "group":
        return all(coded_only(child) for _, child in node[2])
    _, words, codes, _ = node
    return len(set(codes)) == 1 and codes[0] in CODES and len(words) in (1, 3)


def main():
    os.makedirs(CORPUS, exist_ok=True)
    count = 0
    for name, tree in trees().items():
        files = {"v3le": v3_file(tree, True), "v3be": v3_file(tree, False), "v2": v2_file(tree)}
        if coded_only(tree):
            files["v1"] = v1_file(tree)
        for suffix, raw in files.items():
            with open(os.path.join(CORPUS, "%s_%s.dm3" % (name, suffix)), "wb") as out:
                out.write(raw)
            count += 1
    print("%d seeds in %s" % (count, CORPUS))


if __name__ == "__main__":
    main()
