#!/usr/bin/python3
"""Writes the seed files of the flat file descriptor fuzz target.

Usage: /usr/bin/python3 make_flat_seeds.py [CORPUS_DIR]

Each seed is a descriptor text, a NUL, then a raw file it lays out: grey
images of 8, 12 (in words and packed), 16 and 32 bits, bilevel rows with a
bit offset, a palette image with its colour table, RGB of 8 and 16 bits,
sizes fixed and read from the file in every value type, and the program's
own descriptors (several blocks, the reader taking the one that fits).
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtfile32_flat_fuzz", "corpus")
FLAT = os.path.join(HERE, "..", "..", "platform", "image", "corffl", "modules", "flat")
HEADER = "# Kestrane Systems Flat File Descriptor\r\n\n"


def block(cls, items, newline="\r\n"):
    return cls + " {" + newline + "".join("\t%s: %s%s" % (k, v, newline) for k, v in items) + "}" + newline


def ramp(n, step=37, mask=0xFF):
    return bytes(((i * step) & mask) for i in range(n))


def seed(text, data):
    return text.encode() + b"\0" + data


def own(name):
    with open(os.path.join(FLAT, name), "rb") as f:
        return f.read().decode()


w, h = 5, 3
SEEDS = {
    "grey8_fixed": seed(HEADER + block("PXFCL_GRAY", [("bits", 8), ("width", w), ("height", h),
                        ("start_offset", 0), ("line_offset", "width ")]), ramp(w * h)),
    "grey8_even_rows_lf": seed(HEADER.replace("\r", "") + block("PXFCL_GRAY", [("bits", 8), ("width", w),
                               ("height", h), ("line_offset", "(width*8+15)/16*2")], "\n"), ramp(6 * h)),
    "grey12_words_sizes_ishort": seed(HEADER + block("PXFCL_GRAY", [("bits", 12), ("width", "@0=ishort"),
                                      ("height", "@2=ishort"), ("start_offset", 4), ("datatype", "lsb_msb"),
                                      ("line_offset", "width*2 ")]),
                                      struct.pack("<HH", w, h) + ramp(w * h * 2, 91)),
    "grey12_packed": seed(HEADER + block("PXFCL_GRAY", [("bits", 12), ("width", 4), ("height", 2),
                          ("line_offset", "(width*12+7)/8")]), ramp(6 * 2, 53)),
    "grey16_msb_sizes_sshort": seed(block("PXFCL_GRAY", [("bits", 16), ("width", "@0=sshort"),
                                    ("height", "@2=sshort"), ("start_offset", 8), ("datatype", "msb_lsb")]),
                                    struct.pack(">HH", w, h) + b"\0" * 4 + ramp(w * h * 2, 29)),
    "grey32_float_sizes_ilong": seed(HEADER + block("PXFCL_GRAY", [("bits", 32), ("width", "@0=ilong"),
                                     ("height", "@4=ilong"), ("start_offset", 8), ("datatype", "lsb_msb"),
                                     ("line_offset", "width*4 ")]),
                                     struct.pack("<ii", 2, 2) + struct.pack("<4f", 0.5, -1.25, 3e9, 1e-20)),
    "bilevel_bit_offset": seed(HEADER + block("PXFCL_BILEVEL", [("bits", 1), ("width", 13), ("height", 2),
                               ("line_offset", "(width+15)/16*2 "), ("bit_offset", 3)]), bytes([0xA5, 0x3C] * 2)),
    "palette_table_after_rows": seed(HEADER + block("PXFCL_PALETTE", [("bits", 8), ("width", w), ("height", h),
                                     ("start_offset", 4), ("line_offset", "width "), ("palette", "@0=ilong")]),
                                     struct.pack("<I", 4 + w * h) + ramp(w * h) + ramp(768, 7)),
    "palette_fixed_table": seed(block("PXFCL_PALETTE", [("bits", 8), ("width", 2), ("height", 2),
                                ("palette", 4)]), ramp(4) + ramp(768, 3)),
    "rgb8_sizes_byte": seed(HEADER + block("PXFCL_RGB", [("bits", 8), ("width", "@0=byte"), ("height", "@1=byte"),
                            ("start_offset", 2), ("line_offset", "width*3 ")]), bytes([2, 2]) + ramp(12, 11)),
    "rgb16_lsb": seed(HEADER + block("PXFCL_RGB", [("bits", 16), ("width", 2), ("height", 1),
                      ("datatype", "lsb_msb"), ("line_offset", "width*6")]), ramp(12, 77)),
    "two_blocks_second_fits": seed(HEADER + block("PXFCL_GRAY", [("bits", 8), ("width", 100), ("height", 100)])
                                   + block("PXFCL_GRAY", [("bits", 16), ("width", 2), ("height", 2),
                                           ("datatype", "lsb_msb")]), ramp(8)),
    "program_flf": seed(own("PXFFLAT.DES"), struct.pack("<ii", 3, 2) + b"\0" * 8 + ramp(6)),
    "program_nih_raw": seed(own("NIH.DES"), b"\0" * 10 + struct.pack(">hh", 4, 2) + b"\0" * 498 + ramp(8)),
    "not_a_descriptor": seed(HEADER + "PXFCL_GRAY {\r\n\tdepth: 8\r\n}\r\n", b""),
    "formula_nested": seed(block("PXFCL_GRAY", [("bits", 8), ("width", 3), ("height", 2),
                           ("line_offset", "((width+1)*2-4)/1+(width-width)")]), ramp(4)),
}


def main():
    os.makedirs(CORPUS, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
