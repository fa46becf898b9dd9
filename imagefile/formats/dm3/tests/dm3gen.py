#!/usr/bin/python3
"""Independent DM3 test-file generator (the tests' oracle for the byte layout).

Usage: /usr/bin/python3 dm3gen.py FILE.json OUT.dm3

It writes tag streams straight from the tag stream layout, never through the
program's own code.  FILE.json is one of two forms.

(a) High level: a file as DigitalMicrograph writes it.
  {"byteorder": "le"|"be" (default "le"),
   "images": [IMAGE, ...],
   "thumbnails": [k, ...]      indices into "images" that are thumbnails; an
                               entry null writes a Thumbnails entry without
                               ImageIndex; key absent: no "Thumbnails" list
   "documents": [{"image": k, "high": x, "low": y}, ...]
                               DocumentObjectList entries; entry i has
                               ImageSource i, ImageSourceList[i] has ImageRef k;
                               omit "high"/"low" to leave that limit out,
                               "noDisplayInfo": true leaves ImageDisplayInfo out
   "expect": "PATH"}           writes PATH and PATH.json (below)
  IMAGE = {"dims": [w, h, ...], "type": DataType code,
           "data": "ramp" | "random:SEED" | "const:V" (default "ramp"),
           "units": [...], "scale": [...], "origin": [...]  per axis; each list
                               may be shorter than dims (the Dimension list
                               gets the longest one's length), omit to leave out
           "brightness": {"units": .., "scale": .., "origin": ..} (each optional)
           "text8": true       texts as 8-bit 'TEXT' arrays instead of wide
           "description": "...", "format": "..." (Meta Data:Format),
           "name": "...",
           "microscope": {"Name": "...", "Voltage": 200000, ...}
                               strings become texts, numbers become reals
           "noImageData": true, "noDimensions": true, "noDataType": true,
           "noImageTags": true,
           "fakeDims": [..]    write these in "Dimensions" in place of dims
                               (a string entry becomes a wide text)
           "dataAs": code      store Data with the element type of another
                               DataType code (the values numpy's conversion
                               into that type leaves)}
  A Calibrations group is written when any of units/scale/origin/brightness
  is given.  Reals are written as 'float' when float32 holds them exactly,
  else as 'double'.  Structure: root sorted group with DocumentObjectList,
  ImageList (groups of ImageData {Calibrations {Brightness, Dimension},
  Data, DataType, Dimensions, PixelDepth}, ImageTags {Meta Data {Format},
  Microscope Info {..}}, Description, Name), ImageSourceList, Thumbnails.

  ramp: v = (x*3 + y*7 + z*11 + k*13) with x dimension 0 (fastest), then
    unsigned 8: v % 251; signed 8: v % 251 - 125; unsigned 16: v % 65521;
    signed 16: v % 65521 - 32760; unsigned 32 / RGB: v % 2147483647;
    signed 32: v % 2147483647 - 1073741823; 64-bit: like 32-bit;
    reals: (v % 10007) * 0.25 - 1000; complex: that real and imaginary
    part -(real)/2; binary: v % 2.
  random:SEED: numpy default_rng(SEED) integers over the type's range, reals
    normal * 1000 (rounded to the type).  const:V: every value V.

  Expect file PATH: for each image that is not a thumbnail, in ImageList
  order, its values in file order (dimension 0 fastest) as little-endian
  float64 (complex: real, imaginary interleaved).  PATH.json: a list with
  {"dims", "type", "units", "scale", "origin", "position"} for these images.

(b) Low level: {"tree": NODE, "version": 1|2|3 (default 3), "byteorder": ..}
  NODE = {"group": [[label, NODE], ...], "sorted": true (default),
          "open": false}
       | {"list": [NODE, ...]}                           unsorted group
       | {"value": v, "type": T, "array": true}         data tag
       | {"raw_words": [w, ...], "bytes_hex": "..."}     arbitrary type words
                                                         and raw data bytes
       | {"kind": n}                 an entry of another kind (label only)
  T = "long" | "short" | "ushort" | "ulong" | "float" | "double" | "bool" |
      "char" | "uchar" | "text8" | "wide" (strings; always arrays) |
      "struct:<t1>,<t2>,..." (value: list of fields; with "array": list of
      such lists).  A data NODE may add "marker": "long" (a four-character
      code written in place of "%%%%" and the type words; version 3).
  Versions 1 and 2 write data big-endian whatever "byteorder" says; version
  1 carries only types with a four-character code (arrays by the array rule).
"""

import json
import struct
import sys

import numpy as np

TAG_GROUP, TAG_DATA = 20, 21
WORDS = {"short": 2, "long": 3, "ushort": 4, "ulong": 5, "float": 6, "double": 7,
         "bool": 8, "char": 9, "uchar": 10, "text8": 9, "wide": 4}
DTYPES = {2: "i2", 3: "i4", 4: "u2", 5: "u4", 6: "f4", 7: "f8", 8: "u1", 9: "i1", 10: "u1"}
CODES = {2: b"shor", 3: b"long", 6: b"sing", 7: b"doub", 8: b"bool", 9: b"TEXT",
         10: struct.pack(">I", 0x2D296F63)}
# DataType code -> (element type words, numpy dtype of one component, components)
IMAGE_TYPES = {1: ([2], "i2", 1), 2: ([6], "f4", 1), 3: ([15, 0, 2, 0, 6, 0, 6], "f4", 2),
               5: ([15, 0, 2, 0, 6, 0, 6], "f4", 2), 6: ([10], "u1", 1), 7: ([3], "i4", 1),
               8: ([3], "u4", 1), 9: ([9], "i1", 1), 10: ([4], "u2", 1), 11: ([5], "u4", 1),
               12: ([7], "f8", 1), 13: ([15, 0, 2, 0, 7, 0, 7], "f8", 2), 14: ([8], "u1", 1),
               23: ([3], "u4", 1), 37: ([10], "i8", 1), 38: ([10], "u8", 1)}

# Label order of sorted groups: byte values from lowest to highest rank.
_ORDER = ("0-34 199-200 210-211 35-39 212-213 40-65 174 231 203 229 128 204 129 97 190 "
          "135-140 66 98 67 130 99 141 68 100 69 131 233 230 232 101 142-145 70 102 "
          "222-223 71 103 72 104 73 234 237 235-236 105 245 146-149 74 106 75 107 76 108 "
          "77 109 78 132 110 150 79 206 238 241 239 133 205 175 111 207 151-155 191 80 "
          "112 81 113 82 114 83 115 167 84 116 85 242 244 243 134 117 156-159 86 118 87 "
          "119 88 120 89 121 216-217 90 122 91-96 123-127 160-166 168-173 176-189 "
          "192-198 201-202 208-209 214-215 218-221 224-228 240 246-255")
RANK = {}
for _part in _ORDER.split():
    _lo, _, _hi = _part.partition("-")
    for _b in range(int(_lo), int(_hi or _lo) + 1):
        RANK[_b] = len(RANK)


def label_key(label):
    return [RANK[b] for b in label.encode("latin-1")]


def be32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


class Data:
    """One data tag: type words and value bytes in the stream's order."""

    def __init__(self, words, raw, code=None, elem_words=None):
        self.words, self.raw, self.code, self.elem_words = words, raw, code, elem_words


def simple_bytes(tname, value, order):
    w = WORDS[tname]
    return np.asarray(value, dtype=order + DTYPES[w]).tobytes()


def make_data(node, order):
    if "raw_words" in node:
        return Data(list(node["raw_words"]), bytes.fromhex(node.get("bytes_hex", "")))
    tname, value = node["type"], node["value"]
    if tname in ("text8", "wide"):
        if tname == "text8":
            raw = value.encode("latin-1")
        else:
            raw = np.array([ord(c) for c in value], dtype=order + "u2").tobytes()
        return Data([20, WORDS[tname], len(value)], raw, elem_words=[WORDS[tname]])
    if tname.startswith("struct:"):
        fields = tname[7:].split(",")
        words = [15, 0, len(fields)]
        for f in fields:
            words += [0, WORDS[f]]
        items = value if node.get("array") else [value]
        raw = b"".join(simple_bytes(f, v, order) for item in items for f, v in zip(fields, item))
        if node.get("array"):
            return Data([20] + words + [len(items)], raw, elem_words=words)
        return Data(words, raw)
    if node.get("array"):
        return Data([20, WORDS[tname], len(value)], simple_bytes(tname, value, order),
                    elem_words=[WORDS[tname]])
    return Data([WORDS[tname]], simple_bytes(tname, value, order))


def node_entries(node):
    if "group" in node:
        items = [(lab, n) for lab, n in node["group"]]
        return bool(node.get("sorted", True)), bool(node.get("open", False)), items
    return False, bool(node.get("open", False)), [("", n) for n in node["list"]]


def is_group(node):
    return "group" in node or "list" in node


def label_bytes(label):
    raw = label.encode("latin-1")
    return struct.pack(">H", len(raw)) + raw


def write_group3(node, order, version):
    is_sorted, is_open, items = node_entries(node)
    out = bytearray([1 if is_sorted else 0, 1 if is_open else 0]) + be32(len(items))
    for label, child in items:
        if "kind" in child:
            out += bytes([child["kind"]]) + label_bytes(label)
        elif is_group(child):
            out += bytes([TAG_GROUP]) + label_bytes(label) + write_group3(child, order, version)
        else:
            d = make_data(child, order)
            out += bytes([TAG_DATA]) + label_bytes(label)
            if "marker" in child:
                out += child["marker"].encode("latin-1")
            else:
                out += b"%%%%" + be32(len(d.words)) + b"".join(be32(w) for w in d.words)
            if version == 2:
                out += be32(len(d.raw))
            out += d.raw
    return bytes(out)


def chunk(code, payload):
    return be32(code) + be32(len(payload)) + payload


def write_group1(node):
    is_sorted, is_open, items = node_entries(node)
    body = bytearray(be32(len(items)))
    for label, child in items:
        ent = chunk(4, label_bytes(label))
        if is_group(child):
            ent += chunk(5, write_group1(child))
        else:
            d = make_data(child, ">")
            words = d.elem_words or d.words
            if len(words) != 1 or words[0] not in CODES:
                raise ValueError("version 1 holds only types with a four-character code")
            ent += chunk(6, CODES[words[0]]) + chunk(7, d.raw)
        body += ent + be32(0) + be32(0)
    return (chunk(8, bytes([1 if is_sorted else 0])) + chunk(2, bytes(body))
            + chunk(3, bytes([1 if is_open else 0])) + be32(0) + be32(0))


def write_stream(tree, version, little):
    if version == 3:
        body = be32(1 if little else 0) + write_group3(tree, "<" if little else ">", 3)
    elif version == 2:
        body = write_group3(tree, ">", 2)
    elif version == 1:
        body = write_group1(tree)
    else:
        raise ValueError("version must be 1, 2 or 3")
    return be32(version) + be32(len(body)) + body + be32(0) + be32(0)


# ---- high level -------------------------------------------------------------


def real_node(v):
    v = float(v)
    with np.errstate(over="ignore"):
        single = float(np.float32(v)) == v
    return {"value": v, "type": "float" if single else "double"}


def text_node(s, text8):
    return {"value": s, "type": "text8" if text8 else "wide"}


def sorted_group(pairs):
    return {"group": sorted(pairs, key=lambda p: label_key(p[0])), "sorted": True}


def int_range(dt):
    info = np.iinfo(dt)
    return int(info.min), int(info.max)


def image_values(img):
    """The image's values as float64 (complex: shape (..., 2)) in file order."""
    dims = list(img["dims"])
    words, comp, ncomp = IMAGE_TYPES[img["type"]]
    shape = tuple(reversed(dims))
    kind = img.get("data", "ramp")
    if kind == "ramp":
        idx = np.indices(shape, dtype=np.int64) if shape else np.zeros((0,))
        v = np.zeros(shape, dtype=np.int64)
        for axis, mult in enumerate((3, 7, 11, 13)[:len(dims)]):
            v = v + idx[len(dims) - 1 - axis] * mult
        if img["type"] == 14:
            vals = (v % 2).astype(np.float64)
        elif comp[0] == "f":
            vals = (v % 10007) * 0.25 - 1000.0
        else:
            bits = int(comp[1]) * 8
            mod = {8: 251, 16: 65521}.get(bits, 2147483647)
            off = {8: 125, 16: 32760}.get(bits, 1073741823) if comp[0] == "i" else 0
            if img["type"] in (8, 23):
                off = 0
            vals = (v % mod - off).astype(np.float64)
    elif kind.startswith("random:"):
        rng = np.random.default_rng(int(kind[7:]))
        if img["type"] == 14:
            vals = rng.integers(0, 2, size=shape).astype(np.float64)
        elif comp[0] == "f":
            vals = rng.normal(size=shape) * 1000.0
        else:
            lo, hi = int_range(comp) if img["type"] not in (8, 23) else (0, (1 << 31) - 1)
            if comp[1] == "8":
                lo, hi = -(1 << 52), 1 << 52
                lo = 0 if comp[0] == "u" else lo
            vals = rng.integers(lo, hi, size=shape, endpoint=True).astype(np.float64)
    elif kind.startswith("const:"):
        vals = np.full(shape, float(kind[6:]))
    else:
        raise ValueError("unknown data kind " + kind)
    vals = vals.astype(comp).astype(np.float64)
    if "dataAs" in img:  # the values the stored array holds
        vals = vals.astype(IMAGE_TYPES[img["dataAs"]][1]).astype(np.float64)
    if ncomp == 2:
        vals = np.stack([vals, (-vals / 2).astype(comp).astype(np.float64)], axis=-1)
    return vals


def data_tag(img, vals, order):
    code = img.get("dataAs", img["type"])
    words, comp, ncomp = IMAGE_TYPES[code]
    count = int(np.prod(img["dims"])) if img["dims"] else 0
    raw = vals.astype(order + comp).tobytes()
    if code in (37, 38):  # no tag type for 64-bit integers: raw bytes
        return {"raw_words": [20, 10, count * 8], "bytes_hex": raw.hex()}
    return {"raw_words": [20] + words + [count], "bytes_hex": raw.hex()}


def image_group(img, order):
    t8 = bool(img.get("text8"))
    pairs = []
    if not img.get("noImageData"):
        vals = image_values(img)
        data = [["Data", data_tag(img, vals, order)],
                ["PixelDepth", {"value": IMAGE_TYPES[img["type"]][2] * int(IMAGE_TYPES[img["type"]][1][1]),
                                "type": "long"}]]
        if not img.get("noDataType"):
            data.append(["DataType", {"value": img["type"], "type": "long"}])
        if not img.get("noDimensions"):
            shown = img.get("fakeDims", img["dims"])
            data.append(["Dimensions", {"list": [text_node(d, False) if isinstance(d, str)
                                                 else {"value": d, "type": "long"} for d in shown]}])
        keys = ("units", "scale", "origin")
        if any(k in img for k in keys + ("brightness",)):
            cal = []
            if "brightness" in img:
                b = img["brightness"]
                bp = [["Origin", real_node(b["origin"])]] if "origin" in b else []
                bp += [["Scale", real_node(b["scale"])]] if "scale" in b else []
                bp += [["Units", text_node(b["units"], t8)]] if "units" in b else []
                cal.append(["Brightness", sorted_group(bp)])
            if any(k in img for k in keys):
                n = max(len(img.get(k, [])) for k in keys)
                axes = []
                for i in range(n):
                    ap = []
                    if i < len(img.get("origin", [])):
                        ap.append(["Origin", real_node(img["origin"][i])])
                    if i < len(img.get("scale", [])):
                        ap.append(["Scale", real_node(img["scale"][i])])
                    if i < len(img.get("units", [])):
                        ap.append(["Units", text_node(img["units"][i], t8)])
                    axes.append(sorted_group(ap))
                cal.append(["Dimension", {"list": axes}])
            cal.append(["DisplayCalibratedUnits", {"value": 1, "type": "bool"}])
            data.append(["Calibrations", sorted_group(cal)])
        pairs.append(["ImageData", sorted_group(data)])
    if not img.get("noImageTags"):
        tags = []
        if "format" in img:
            tags.append(["Meta Data", sorted_group([["Format", text_node(img["format"], t8)]])])
        if "microscope" in img:
            mic = [[k, text_node(v, t8) if isinstance(v, str) else real_node(v)]
                   for k, v in img["microscope"].items()]
            tags.append(["Microscope Info", sorted_group(mic)])
        pairs.append(["ImageTags", sorted_group(tags)])
    if "description" in img:
        pairs.append(["Description", text_node(img["description"], t8)])
    if "name" in img:
        pairs.append(["Name", text_node(img["name"], t8)])
    return sorted_group(pairs)


def high_level(desc, little):
    order = "<" if little else ">"
    images = desc.get("images", [])
    root = [["ImageList", {"list": [image_group(img, order) for img in images]}]]
    if "thumbnails" in desc:
        th = [sorted_group([] if k is None else [["ImageIndex", {"value": k, "type": "long"}]])
              for k in desc["thumbnails"]]
        root.append(["Thumbnails", {"list": th}])
    if "documents" in desc:
        docs, sources = [], []
        for i, doc in enumerate(desc["documents"]):
            info = [["HighLimit", real_node(doc["high"])]] if "high" in doc else []
            info += [["LowLimit", real_node(doc["low"])]] if "low" in doc else []
            dp = [["ImageSource", {"value": i, "type": "long"}]]
            if not doc.get("noDisplayInfo"):
                dp.append(["ImageDisplayInfo", sorted_group(info)])
            docs.append(sorted_group(dp))
            sources.append(sorted_group([["ClassName", text_node("ImageSource:Simple", False)],
                                         ["ImageRef", {"value": doc["image"], "type": "long"}]]))
        root.append(["DocumentObjectList", {"list": docs}])
        root.append(["ImageSourceList", {"list": sources}])
    if "expect" in desc:
        thumbs = set(k for k in desc.get("thumbnails", []) if k is not None)
        meta, blobs = [], []
        for pos, img in enumerate(images):
            if pos in thumbs:
                continue
            if not img.get("noImageData"):
                blobs.append(image_values(img).astype("<f8").tobytes())
            meta.append({"dims": img["dims"], "type": img["type"], "units": img.get("units", []),
                         "scale": img.get("scale", []), "origin": img.get("origin", []),
                         "position": pos})
        with open(desc["expect"], "wb") as f:
            f.write(b"".join(blobs))
        with open(desc["expect"] + ".json", "w") as f:
            json.dump(meta, f)
    return sorted_group(root)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: dm3gen.py FILE.json OUT.dm3")
    with open(sys.argv[1]) as f:
        desc = json.load(f)
    little = desc.get("byteorder", "le") == "le"
    if "tree" in desc:
        out = write_stream(desc["tree"], desc.get("version", 3), little)
    else:
        out = write_stream(high_level(desc, little), 3, little)
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
