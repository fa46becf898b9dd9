#!/usr/bin/python3
"""Writes the seed files of the module version reader's fuzz target.

Usage: /usr/bin/python3 make_module_seeds.py [CORPUS_DIR]

Each seed is a small ELF file assembled from the ELF layout (System V
gABI): the file header, the program headers (a note segment, for programs
an interpreter segment) and the notes, among them the version record the
build compiles into every module (owner "Vistrel", type 1, "key=value"
pairs).  Both classes and both byte orders, a module without a record and
one whose note runs past the file's end.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtwin32_module_version_fuzz", "corpus")


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def note(owner, kind, desc):
    name = owner + b"\0"
    return struct.pack("<III", len(name), len(desc), kind) + pad4(name) + pad4(desc)


def elf(wide, big, kind, notes, interpreter=False, cut=0):
    order = ">" if big else "<"
    header_size = 64 if wide else 52
    entry_size = 56 if wide else 32
    entries = 2 if interpreter else 1
    notes_at = header_size + entries * entry_size
    blob = b"".join(notes)
    if big:  # the note headers in the file's byte order too
        swapped = b""
        at = 0
        while at < len(blob):
            namesz, descsz, t = struct.unpack_from("<III", blob, at)
            body = blob[at + 12:at + 12 + (-(-namesz // 4) * 4) + (-(-descsz // 4) * 4)]
            swapped += struct.pack(">III", namesz, descsz, t) + body
            at += 12 + len(body)
        blob = swapped
    interp = b"/lib64/ld-linux-x86-64.so.2\0"
    ident = b"\x7fELF" + bytes([2 if wide else 1, 2 if big else 1, 1]) + b"\0" * 9
    if wide:
        head = ident + struct.pack(order + "HHIQQQIHHHHHH", kind, 62, 1, 0, header_size, 0, 0,
                                   header_size, entry_size, entries, 64, 0, 0)
        ph = struct.pack(order + "IIQQQQQQ", 4, 4, notes_at, 0, 0, len(blob), len(blob), 4)
        if interpreter:
            ph += struct.pack(order + "IIQQQQQQ", 3, 4, notes_at + len(blob), 0, 0, len(interp), len(interp), 1)
    else:
        head = ident + struct.pack(order + "HHIIIIIHHHHHH", kind, 3, 1, 0, header_size, 0, 0,
                                   header_size, entry_size, entries, 40, 0, 0)
        ph = struct.pack(order + "IIIIIIII", 4, notes_at, 0, 0, len(blob), len(blob), 4, 4)
        if interpreter:
            ph += struct.pack(order + "IIIIIIII", 3, notes_at + len(blob), 0, 0, len(interp), len(interp), 4, 1)
    data = head + ph + blob + (interp if interpreter else b"")
    return data[:cut] if cut else data


RECORD = note(b"Vistrel", 1, (b"FileVersion=6.1.0.372\0Module=VTUTIL32\0").ljust(128, b"\0"))
BUILD_ID = note(b"GNU", 3, bytes(range(8)))

SEEDS = {
    "library.so": elf(True, False, 3, [BUILD_ID, RECORD]),
    "program": elf(True, False, 3, [RECORD], interpreter=True),
    "bare.so": elf(True, False, 3, [BUILD_ID]),
    "big32.so": elf(False, True, 3, [RECORD]),
    "little32": elf(False, False, 2, [RECORD]),
    "cut.so": elf(True, False, 3, [BUILD_ID, RECORD], cut=150),
    "text.ini": b"[Startup]\r\nAppName=Vistrel Prime\r\n",
}


def main():
    os.makedirs(CORPUS, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
