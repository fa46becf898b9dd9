#!/usr/bin/env python3
# Writes the seed frames of vtsys_frame_fuzz: one real frame of each kind
# as the channel sends them (56-byte header in native little-endian order,
# then the text), into fuzz/vtsys_frame_fuzz/corpus.
import os
import struct

MAGIC = 0x50495456
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vtsys_frame_fuzz", "corpus")


def frame(kind, request, hwnd, msg, wparam, lparam, result=0, status=0, slot=7, text=b""):
    return struct.pack("<IIQIIQqqII", MAGIC, kind, request, hwnd, msg, wparam, lparam, result, status, slot) + text


seeds = {
    "send_wm_null": frame(1, 1, (3 << 20) | 5, 0x0000, 0, 0),
    "send_settext": frame(1, 2, (3 << 20) | 5, 0x000C, 0, 0, text=b"Image 1"),
    "send_gettext": frame(1, 3, (3 << 20) | 5, 0x000D, 256, 0),
    "send_app_request": frame(1, 4, (3 << 20) | 1, 0x0400 + 0x1100, 1, 1),
    "post_command": frame(2, 5, (3 << 20) | 5, 0x0111, 40001, 0),
    "reply_delivered_text": frame(3, 3, (3 << 20) | 5, 0, 0, 0, result=7, status=1, text=b"Image 1"),
    "reply_refused": frame(3, 6, (3 << 20) | 5, 0, 0, 0, status=2),
    "query_window": frame(4, 7, (3 << 20) | 5, 0, 0, 0),
}
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
