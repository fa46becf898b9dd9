#!/usr/bin/env python3
# Writes the seeds of vtsys_dde_frame_fuzz into fuzz/vtsys_dde_frame_fuzz/corpus:
# a transaction message (message number, wParam, lParam: 8 bytes each,
# little-endian) followed by a block (16-byte header: magic, format, size;
# then the data) or the target of a descriptor link, one of each message
# the exchange sends and a few that it refuses.  A block reference is the
# block's number and, above it, the writer's descriptor.
import os
import struct

BASE = 0x0400 + 0x3E0
INITIATE, TERMINATE, REQUEST, POKE, EXECUTE, ADVSTART, ADVSTOP, ADVDATA, RELEASE = range(BASE, BASE + 9)
MAGIC = 0x44445456
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vtsys_dde_frame_fuzz", "corpus")


def packed(conv, item, fmt):
    return conv | item << 32 | fmt << 48


def message(msg, w, l, block=b""):
    return struct.pack("<QQq", msg, w, l) + block


def ref(number, fd):
    return number | fd << 32


def block(data, fmt=1, declared=None):
    return struct.pack("<IIQ", MAGIC, fmt, len(data) if declared is None else declared) + data


seeds = {
    "initiate": message(INITIATE, 0xC001 | 0xC002 << 16, 3 | (5 << 20 | 1) << 32),
    "terminate": message(TERMINATE, packed(4, 0, 0), 0),
    "request_text": message(REQUEST, packed(4, 0xC003, 1), 0),
    "poke_file_name": message(POKE, packed(4, 0xC004, 1), ref(2, 17), block(b"C:\\reports\\a.rpt\0")),
    "advise_start_ackreq": message(ADVSTART, packed(4, 0xC005, 1), 8),
    "advise_stop": message(ADVSTOP, packed(4, 0xC005, 1), 0),
    "advise_data_action": message(ADVDATA, packed(4, 0xC005, 1), ref(3, 18), block(b"Open \"a.rpt\"\0")),
    "poke_block_file": message(POKE, packed(4, 0xC004, 1), ref(5, 21), b"/memfd:vtdde.4242.5 (deleted)"),
    "release": message(RELEASE, 3, 0),
    "picture_block": message(REQUEST, packed(4, 0xC006, 3), 0, block(struct.pack("<iii", 8, 100, 50) + b"\x01\x00\x09\x00" * 4, fmt=3)),
    # Refused.
    "block_declares_more": message(POKE, packed(4, 0xC004, 1), ref(2, 17), block(b"abc", declared=100)),
    "block_other_magic": message(POKE, packed(4, 0xC004, 1), ref(2, 17), struct.pack("<IIQ", 0x1234, 1, 1) + b"x"),
    "poke_negative_descriptor": message(POKE, packed(4, 0xC004, 1), -1, b"pipe:[77]"),
    "link_of_another_process": message(POKE, packed(4, 0xC004, 1), ref(5, 21), b"/memfd:vtdde.4243.5 (deleted)"),
    "poke_without_block": message(POKE, packed(4, 0xC004, 1), 0),
    "request_without_conv": message(REQUEST, packed(0, 0xC003, 1), 0),
    "advise_unknown_flags": message(ADVSTART, packed(4, 0xC005, 1), 0x7000),
    "not_ours": message(0x0111, 1, 2),
}

os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
