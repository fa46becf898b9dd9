#!/usr/bin/env python3
"""A reader and writer of measurement list files (*.dcl), written from the
file's layout alone, for the collector's tests.

  dclread.py read FILE          prints the file as lines (below)
  dclread.py write LINES OUT [--wide]
                                writes the entries of the lines file LINES
                                to OUT, every string as UTF-16 with --wide,
                                else as 8-bit text

Lines: "status ok|notalist|newer|truncated", then per entry
"entry SUBINDEX VARNAME DATASET NAME USERNAME EXPRESSION", each string as
the hex of its UTF-8 bytes ("-" for an empty string).

Layout (little-endian): uint32 magic 0x78991499, int32 version (1 or lower
is read), int32 count, then per entry int32 subIndex and the strings
varName, dataSet, name, and userName and expression only when dataSet is
"UserDefModuleID".  A string is its length and its characters: below 255
one byte; 255 to 65533 the byte 0xFF and a uint16; longer 0xFF, uint16
0xFFFF and a uint32.  0xFF with uint16 0xFFFE marks UTF-16LE characters,
their count following in the same scheme."""
import struct
import sys

MAGIC = 0x78991499
USER = b"UserDefModuleID"


class Truncated(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n > len(self.data) - self.at:
            raise Truncated()
        part = self.data[self.at:self.at + n]
        self.at += n
        return part

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def length(self, wide_allowed):
        b = self.u8()
        if b < 0xFF:
            return b, False
        w = self.u16()
        if w == 0xFFFE and wide_allowed:
            n, _ = self.length(False)
            return n, True
        if w < 0xFFFF:
            return w, False
        return self.u32(), False

    def string(self):
        n, wide = self.length(True)
        if wide:
            return self.take(2 * n).decode("utf-16-le", errors="replace").encode("utf-8")
        return self.take(n)


def read(path):
    data = open(path, "rb").read()
    r = Reader(data)
    entries = []
    try:
        if r.u32() != MAGIC:
            return "notalist", entries
    except Truncated:
        return "notalist", entries
    try:
        if r.i32() > 1:
            return "newer", entries
        count = r.u32()
        for _ in range(count):
            sub = r.i32()
            var, data_set, name = r.string(), r.string(), r.string()
            user = expr = b""
            if data_set == USER:
                user, expr = r.string(), r.string()
            entries.append((sub, var, data_set, name, user, expr))
    except Truncated:
        return "truncated", entries
    return "ok", entries


def hexed(s):
    return s.hex() if s else "-"


def unhexed(s):
    return b"" if s == "-" else bytes.fromhex(s)


def put_length(out, n):
    if n < 0xFF:
        out += bytes([n])
    elif n < 0xFFFE:
        out += b"\xff" + struct.pack("<H", n)
    else:
        out += b"\xff\xff\xff" + struct.pack("<I", n)


def put_string(out, s, wide):
    if wide:
        units = s.decode("utf-8").encode("utf-16-le")
        out += b"\xff\xfe\xff"
        put_length(out, len(units) // 2)
        out += units
    else:
        put_length(out, len(s))
        out += s


def write(lines_path, out_path, wide):
    entries = []
    for line in open(lines_path):
        words = line.split()
        if words and words[0] == "entry":
            entries.append((int(words[1]),) + tuple(unhexed(w) for w in words[2:7]))
    out = bytearray(struct.pack("<IiI", MAGIC, 1, len(entries)))
    for sub, var, data_set, name, user, expr in entries:
        out += struct.pack("<i", sub)
        for s in (var, data_set, name):
            put_string(out, s, wide)
        if data_set == USER:
            put_string(out, user, wide)
            put_string(out, expr, wide)
    open(out_path, "wb").write(out)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        status, entries = read(sys.argv[2])
        print("status", status)
        for sub, *strings in entries:
            print("entry", sub, " ".join(hexed(s) for s in strings))
    else:
        write(sys.argv[2], sys.argv[3], "--wide" in sys.argv[4:])
