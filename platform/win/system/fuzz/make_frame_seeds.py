#!/usr/bin/env python3
# Writes the seed frames of vtsys_frame_fuzz: one real frame of each kind
# as the channel sends them (56-byte header in native little-endian order,
# then the text), and a few it refuses, into fuzz/vtsys_frame_fuzz/corpus.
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
    "send_timer_with_procedure": frame(1, 8, (3 << 20) | 5, 0x0113, 1, 0x401000),
    "send_keydown": frame(1, 9, (3 << 20) | 5, 0x0100, 0x41, 1),
    "send_settext_inner_terminator": frame(1, 10, (3 << 20) | 5, 0x000C, 0, 0, text=b"ab\0cd"),
    "send_gettext_huge_room": frame(1, 11, (3 << 20) | 5, 0x000D, 0xFFFFFFFFFFFFFFFF, 0),
    # Refused before the decoder passes them on.
    "short_header": frame(1, 1, 5, 0, 0, 0)[:40],
    "wrong_magic": b"XXXX" + frame(1, 1, 5, 0, 0, 0)[4:],
    "unknown_kind": frame(9, 1, 5, 0, 0, 0),
    "text_too_long": frame(1, 12, 5, 0x000C, 0, 0, text=b"x" * (32 * 1024 + 1)),
}
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
