#!/usr/bin/env python3
# Writes the seed files of vtsys_clipboard_session_fuzz: content files of
# the session clipboard as clipboard_session.h lays them out.
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vtsys_clipboard_session_fuzz", "corpus")


def content(token, entries):
    head = b"VTCLIP1\n" + struct.pack("<QI", token, len(entries))
    for code, name, data in entries:
        head += struct.pack("<IH", code, len(name)) + name + struct.pack("<I", len(data))
    return head + b"".join(data for _, _, data in entries)


SEEDS = {
    "empty": content(1, []),
    "text_and_objects": content(0x1234, [(1, b"", b"text\r\n\0"), (0xC000, b"CkGraphOverlay::OVR=1", b"\x02\x00\xff\xff")]),
    "wide_text": content(7, [(13, b"", "w\u00fc".encode("utf-16-le") + b"\0\0")]),
    "bitmap": content(9, [(8, b"", struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, 4, 0, 0, 0, 0) + b"\x10\x20\x30\x00")]),
    "many": content(11, [(0xC000, b"F%02d" % i, bytes([i])) for i in range(64)]),
    "empty_block": content(12, [(0xC000, b"VtTest::Empty", b"")]),
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
