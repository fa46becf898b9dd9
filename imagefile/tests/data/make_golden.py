#!/usr/bin/python3
"""Makes the golden files of the image file library's readers, once, with
other programs' writers (PIL, libtiff's tiffcp, ImageMagick, netpbm), and
writes golden.txt: name, width, height, image class, frames and the FNV-1a
checksum of the pixels as the library loads them (rows without padding,
16-bit and float samples little-endian, bilevel as bytes 0/255).  The
checksums come from the pixel arrays written, not from our reader.

Run from this folder: /usr/bin/python3 make_golden.py   (review the diff)
"""
import os
import struct
import subprocess

import numpy as np
from PIL import Image

IM = "/usr/bin/convert-im6.q16"
rows = []


def fnv(data: bytes) -> int:
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def record(name, cls, frames_arrays):
    a = frames_arrays[0]
    h, w = a.shape[0], a.shape[1]
    blob = b"".join(np.ascontiguousarray(f).astype(f.dtype.newbyteorder("<")).tobytes() for f in frames_arrays)
    rows.append(f"{name} {w} {h} {cls} {len(frames_arrays)} {fnv(blob):08x}")


y, x = np.mgrid[0:19, 0:23]
grey8 = ((x * 11 + y * 7) % 256).astype(np.uint8)
rgb8 = np.stack([(x * 11) % 256, (y * 13) % 256, (x * y) % 256], axis=-1).astype(np.uint8)
grey16 = ((x * 2851 + y * 977) % 65536).astype(np.uint16)
rgb16 = np.stack([(x * 2851) % 65536, (y * 1303) % 65536, (x * y * 97) % 65536], axis=-1).astype(np.uint16)
fl = (x * 0.5 - y * 1.25).astype(np.float32)
bits = ((x // 3 + y // 2) % 2 * 255).astype(np.uint8)

# PIL: grey LZW, float, palette, bilevel G4, three pages, JPEG grey and colour.
Image.fromarray(grey8).save("pil_grey8_lzw.tif", compression="tiff_lzw")
record("pil_grey8_lzw.tif", 1, [grey8])
Image.fromarray(fl, mode="F").save("pil_float.tif")
record("pil_float.tif", 5, [fl])
pal = Image.fromarray((x * 3 + y) .astype(np.uint8) % 16, mode="P")
palette = []
for i in range(256):
    palette += [(i * 37) % 256, (i * 91) % 256, (255 - i * 13) % 256]
pal.putpalette(palette)
pal.save("pil_palette.tif")
record("pil_palette.tif", 2, [(x * 3 + y).astype(np.uint8) % 16])
Image.fromarray(bits).convert("1").save("pil_bilevel_g4.tif", compression="group4")
record("pil_bilevel_g4.tif", 1, [bits])
pages = [((grey8.astype(int) + p * 50) % 256).astype(np.uint8) for p in range(3)]
imgs = [Image.fromarray(p) for p in pages]
imgs[0].save("pil_three_pages.tif", save_all=True, append_images=imgs[1:])
record("pil_three_pages.tif", 1, pages)
Image.fromarray(rgb8).save("pil_rgb.jpg", quality=90)
record("pil_rgb.jpg", 3, [np.asarray(Image.open("pil_rgb.jpg").convert("RGB"))])
la = Image.merge("LA", [Image.fromarray(grey8), Image.fromarray((255 - grey8).astype(np.uint8))])
la.save("pil_grey_alpha.tif", compression="tiff_adobe_deflate")
record("pil_grey_alpha.tif", 1, [grey8])
Image.fromarray(grey8).save("pil_grey.jpg", quality=90)
record("pil_grey.jpg", 1, [np.asarray(Image.open("pil_grey.jpg"))])

# netpbm and tiffcp: 16-bit grey, deflate with differencing; colour as
# separate planes; tiled.
with open("g16.pgm", "wb") as f:
    f.write(b"P5 23 19 65535\n" + grey16.astype(">u2").tobytes())
with open("rgb8.ppm", "wb") as f:
    f.write(b"P6 23 19 255\n" + rgb8.tobytes())
subprocess.run("pnmtotiff g16.pgm > tmp16.tif", shell=True, check=True, stderr=subprocess.DEVNULL)
subprocess.run(["tiffcp", "-c", "zip:2", "tmp16.tif", "tiffcp_grey16_zip.tif"], check=True)
record("tiffcp_grey16_zip.tif", 6, [grey16])
subprocess.run("pnmtotiff rgb8.ppm > tmprgb.tif", shell=True, check=True, stderr=subprocess.DEVNULL)
subprocess.run(["tiffcp", "-p", "separate", "-c", "lzw", "tmprgb.tif", "tiffcp_rgb_planes.tif"], check=True)
record("tiffcp_rgb_planes.tif", 3, [rgb8])
subprocess.run(["tiffcp", "-t", "-w", "16", "-l", "16", "tmprgb.tif", "tiffcp_rgb_tiled.tif"], check=True)
record("tiffcp_rgb_tiled.tif", 3, [rgb8])

# ImageMagick: 48-bit colour, packbits; grey stored bottom-up; min-is-white.
with open("rgb16.ppm", "wb") as f:
    f.write(b"P6 23 19 65535\n" + rgb16.astype(">u2").tobytes())
subprocess.run([IM, "rgb16.ppm", "-depth", "16", "-compress", "RLE", "im_rgb48_packbits.tif"], check=True)
record("im_rgb48_packbits.tif", 9, [rgb16])
subprocess.run([IM, "rgb16.ppm", "-depth", "16", "-interlace", "plane", "-compress", "Zip", "im_rgb48_planes.tif"],
               check=True)
record("im_rgb48_planes.tif", 9, [rgb16])
with open("g8.pgm", "wb") as f:
    f.write(b"P5 23 19 255\n" + grey8.tobytes())
subprocess.run([IM, "g8.pgm", "-orient", "bottom-left", "-flip", "-compress", "None", "im_grey8_bottomup.tif"],
               check=True)
record("im_grey8_bottomup.tif", 1, [grey8])
# ImageMagick writes the negated picture as min-is-black; tiffset marks it
# min-is-white, so that it reads as the picture itself.
subprocess.run([IM, "g8.pgm", "-negate", "-compress", "None", "im_grey8_miniswhite.tif"], check=True)
subprocess.run(["tiffset", "-s", "262", "0", "im_grey8_miniswhite.tif"], check=True)
record("im_grey8_miniswhite.tif", 1, [grey8])

# A flat file in the library's own layout (16-bit grey: header of 24 bytes,
# width and height as Intel longs at 0 and 4).
with open("grey16.flf", "wb") as f:
    f.write(struct.pack("<II", 23, 19) + bytes(16) + grey16.astype("<u2").tobytes())
record("grey16.flf", 6, [grey16])

for tmp in ["g16.pgm", "rgb8.ppm", "rgb16.ppm", "g8.pgm", "tmp16.tif", "tmprgb.tif"]:
    os.remove(tmp)
with open("golden.txt", "w") as f:
    f.write("# file width height class frames fnv1a\n")
    f.write("\n".join(rows) + "\n")
