#!/usr/bin/python3
"""Writes the TIFF fixtures of tiffload_e2e_test.cpp with another program's
writer (tifffile), once; the test states the values they hold and computes
what the loaded images must show from them.

Run from this folder: /usr/bin/python3 make_fixtures.py   (review the diff)
"""
import numpy as np
import tifffile

ORIENTATION = 274

# Signed grey samples: the extremes of each type, -100 and small values.
tifffile.imwrite("signed_s8.tif", np.array([[-128, -100, -1, 0], [1, 2, 100, 127]], dtype=np.int8))
tifffile.imwrite("signed_s16.tif", np.array([[-32768, -100, -1, 0], [1, 1000, 30000, 32767]], dtype=np.int16))
tifffile.imwrite("signed_s32.tif", np.array([[-2147483648, -16777216, -100, 0],
                                             [1, 16777216, 2147483520, 5]], dtype=np.int32))
# Signed colour has no image class: refused.
tifffile.imwrite("signed_rgb16.tif", np.full((2, 2, 3), -5, dtype=np.int16), photometric="rgb")

# Orientations 1-8 of one 5 x 3 grey picture as stored: sample 10 y + x + 1.
stored = np.array([[10 * y + x + 1 for x in range(5)] for y in range(3)], dtype=np.uint8)
for n in range(1, 9):
    tifffile.imwrite("orient%d.tif" % n, stored, extratags=[(ORIENTATION, "H", 1, n, True)])
# The same with 16-bit samples (1000 y + x + 1), and RGB (channel c adds
# 60 c), through other paths of the reader.
tifffile.imwrite("orient16_7.tif", np.array([[1000 * y + x + 1 for x in range(5)] for y in range(3)], dtype=np.uint16),
                 extratags=[(ORIENTATION, "H", 1, 7, True)])
rgb = np.stack([stored + 60 * c for c in range(3)], axis=-1).astype(np.uint8)
tifffile.imwrite("orient_rgb6.tif", rgb, photometric="rgb", extratags=[(ORIENTATION, "H", 1, 6, True)])

# Two pages of different sizes: 6 x 4 with samples 1..24, then 3 x 2 with
# samples 101..106.
with tifffile.TiffWriter("twosizes.tif") as t:
    t.write(np.arange(1, 25, dtype=np.uint8).reshape(4, 6), contiguous=False)
    t.write(np.arange(101, 107, dtype=np.uint8).reshape(2, 3), contiguous=False)

# CMYK (no black) of the 5 x 3 picture under orientation 8: read through
# libtiff's RGBA reader, red = 255 - cyan and so on.
cmyk = np.stack([stored + 60 * c for c in range(3)] + [np.zeros_like(stored)], axis=-1).astype(np.uint8)
tifffile.imwrite("orient_cmyk8.tif", cmyk, photometric="separated", extratags=[(ORIENTATION, "H", 1, 8, True)])
