#!/usr/bin/python3
"""Makes the golden files of the small format modules with other writers
(ImageMagick, netpbm, PIL) and the table beside them.

Run by hand, once, and review what changed: the tests never make goldens.
  /usr/bin/python3 make_golden.py MODULE...   (bmp tga pcx pict gif cut; no argument: all)

Each table line: file, width, height, delivered colour model (0 bilevel,
1 grey, 2 palette, 3 colour) and the FNV-1a checksum of the pixels as shown
(grey bytes, bilevel 0/255, palette and colour as R,G,B), computed here from
the source pixels, not from any reader.
"""
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 13, 7
BILEVEL, GREY, PALETTE, RGB = 0, 1, 2, 3


def fnv(data):
    h = 0xcbf29ce484222325
    for b in bytes(data):
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return '%016x' % h


class Plane:
    """Pixels of one source image, row by row, one tuple or value each."""

    def __init__(self, mode, pixels):
        self.mode, self.pixels = mode, pixels

    def tobytes(self):
        out = bytearray()
        for p in self.pixels:
            out += bytes(p) if isinstance(p, tuple) else bytes([p])
        return bytes(out)

    def image(self):
        im = Image.new(self.mode, (W, H))
        im.putdata(self.pixels)
        return im


def sources():
    at = [(x, y) for y in range(H) for x in range(W)]
    colours = [(i * 16, 255 - i * 15, (i * 97) % 256) for i in range(16)]
    index = [(x + 2 * y) % 16 for x, y in at]
    return {
        'rgb': Plane('RGB', [((x * 19) % 256, (y * 36 + 5) % 256, (x * y * 7 + 3) % 256) for x, y in at]),
        'grey': Plane('L', [(x * 19 + y * 23) % 256 for x, y in at]),
        'pal': Plane('RGB', [colours[i] for i in index]),
        'index': index,
        'colours': colours,
        'bw': Plane('L', [255 if (x + y) % 3 == 0 else 0 for x, y in at]),
    }


def write_sources(tmp, s):
    s['rgb'].image().save(os.path.join(tmp, 'rgb.ppm'))
    s['grey'].image().save(os.path.join(tmp, 'grey.pgm'))
    s['pal'].image().save(os.path.join(tmp, 'pal.ppm'))
    s['bw'].image().save(os.path.join(tmp, 'bw.pgm'))
    pil_palette(s).save(os.path.join(tmp, 'pal.png'))


def pil_palette(s):
    p = Image.new('P', (W, H))
    p.putdata(s['index'])
    p.putpalette([c for rgb in s['colours'] for c in rgb])
    return p


def run(cmd, out=None):
    if out:
        with open(out, 'wb') as f:
            subprocess.run(cmd, check=True, stdout=f)
    else:
        subprocess.run(cmd, check=True)


def shown(s, kind):
    if kind == 'greyrgb':
        return bytes(v for g in s['grey'].pixels for v in (g, g, g))
    return {'rgb': s['rgb'], 'grey': s['grey'], 'pal': s['pal'], 'bw': s['bw']}[kind].tobytes()


# Each file: (name, maker(tmp, out, s), delivered model, source kind).
def bmp_files():
    return [
        ('rgb24_magick.bmp', lambda t, o, s: run(['convert', t + '/rgb.ppm', 'BMP3:' + o]), RGB, 'rgb'),
        ('rgb32_magick.bmp', lambda t, o, s: run(['convert', t + '/rgb.ppm', '-alpha', 'set', 'BMP:' + o]), RGB,
         'rgb'),
        ('grey8_pil.bmp', lambda t, o, s: s['grey'].image().save(o, 'BMP'), GREY, 'grey'),
        ('pal8_pil.bmp', lambda t, o, s: pil_palette(s).save(o, 'BMP'), PALETTE, 'pal'),
        ('pal4_netpbm.bmp', lambda t, o, s: run(['ppmtobmp', '-bpp', '4', t + '/pal.ppm'], o), PALETTE, 'pal'),
        ('os2_netpbm.bmp', lambda t, o, s: run(['ppmtobmp', '-os2', '-bpp', '8', t + '/pal.ppm'], o), PALETTE,
         'pal'),
        ('bw1_pil.bmp', lambda t, o, s: s['bw'].image().convert('1').save(o, 'BMP'), BILEVEL, 'bw'),
        ('rle8_magick.bmp',
         lambda t, o, s: run(['convert', t + '/pal.ppm', '-type', 'Palette', '-compress', 'RLE', 'BMP3:' + o]),
         PALETTE, 'pal'),
    ]


def pil_tga(plane, **options):
    return lambda t, o, s: (plane(s) if callable(plane) else s[plane].image()).save(o, 'TGA', **options)


def tga_files():
    return [
        # ImageMagick 6.9 stores TGA rows top-down while its header says
        # bottom-up, so its files are not used here.
        ('rgb_rle_pil.tga', pil_tga('rgb', compression='tga_rle'), RGB, 'rgb'),
        ('grey_rle_pil.tga', pil_tga('grey', compression='tga_rle'), GREY, 'grey'),
        ('grey_pil_topdown.tga', pil_tga('grey', orientation=1), GREY, 'grey'),
        ('pal_pil.tga', pil_tga(pil_palette), PALETTE, 'pal'),
        ('pal_rle_pil.tga', pil_tga(pil_palette, compression='tga_rle'), PALETTE, 'pal'),
        ('rgb_netpbm.tga', lambda t, o, s: run(['ppmtotga', '-rgb', t + '/rgb.ppm'], o), RGB, 'rgb'),
        ('pal_netpbm.tga', lambda t, o, s: run(['ppmtotga', '-cmap', t + '/pal.ppm'], o), PALETTE, 'pal'),
    ]


def pcx_files():
    return [
        ('rgb_magick.pcx', lambda t, o, s: run(['convert', t + '/rgb.ppm', 'PCX:' + o]), RGB, 'rgb'),
        ('rgb_pil.pcx', lambda t, o, s: s['rgb'].image().save(o, 'PCX'), RGB, 'rgb'),
        ('grey_pil.pcx', lambda t, o, s: s['grey'].image().save(o, 'PCX'), GREY, 'grey'),
        ('pal_pil.pcx', lambda t, o, s: pil_palette(s).save(o, 'PCX'), PALETTE, 'pal'),
        ('bw_pil.pcx', lambda t, o, s: s['bw'].image().convert('1').save(o, 'PCX'), BILEVEL, 'bw'),
        ('pal16_netpbm.pcx', lambda t, o, s: run(['ppmtopcx', t + '/pal.ppm'], o), PALETTE, 'pal'),
        ('pal16packed_netpbm.pcx', lambda t, o, s: run(['ppmtopcx', '-packed', t + '/pal.ppm'], o), PALETTE,
         'pal'),
        ('pal256_netpbm.pcx', lambda t, o, s: run(['ppmtopcx', '-8bit', t + '/pal.ppm'], o), PALETTE, 'pal'),
    ]


def pict_files():
    return [
        ('rgb_magick.pct', lambda t, o, s: run(['convert', t + '/rgb.ppm', 'PICT:' + o]), RGB, 'rgb'),
        ('pal_magick.pct', lambda t, o, s: run(['convert', t + '/pal.ppm', '-type', 'Palette', 'PICT:' + o]),
         PALETTE, 'pal'),
        ('pal_netpbm.pct', lambda t, o, s: run(['ppmtopict', t + '/pal.ppm'], o), PALETTE, 'pal'),
    ]


def gif_files():
    return [
        # PIL keeps only the greys used: a palette image.
        ('grey_pil.gif', lambda t, o, s: s['grey'].image().save(o, 'GIF'), PALETTE, 'greyrgb'),
        ('pal_pil.gif', lambda t, o, s: pil_palette(s).save(o, 'GIF'), PALETTE, 'pal'),
        # PIL stores bilevel images with a 256-entry grey ramp: grey.
        ('bw_pil.gif', lambda t, o, s: s['bw'].image().convert('1').save(o, 'GIF'), GREY, 'bw'),
        ('pal_interlaced_magick.gif',
         lambda t, o, s: run(['convert', t + '/pal.ppm', '-interlace', 'GIF', 'GIF:' + o]), PALETTE, 'pal'),
        ('pal_netpbm.gif', lambda t, o, s: run(['ppmtogif', t + '/pal.ppm'], o), PALETTE, 'pal'),
    ]


# No program at hand writes Dr. Halo files: these are written here from the
# format's description, rows as runs where four or more bytes repeat and
# literal packets elsewhere, the palette file with highest values 255.
def write_cut(path, indices, colours=None):
    out = bytearray(struct.pack('<HHH', W, H, 0))
    for y in range(H):
        row, packets, x = indices[y * W:(y + 1) * W], bytearray(), 0
        while x < W:
            n = 1
            while x + n < W and n < 127 and row[x + n] == row[x]:
                n += 1
            if n >= 4:
                packets += bytes([0x80 | n, row[x]])
            else:
                packets += bytes([n]) + bytes(row[x:x + n])
            x += n
        packets.append(0)
        out += struct.pack('<H', len(packets)) + packets
    with open(path, 'wb') as f:
        f.write(out)
    if colours:
        pal = bytearray(b'AH' + struct.pack('<HHBBHHHHHH', 0xE3, 0, 10, 0, 0, 0, len(colours) - 1, 255, 255, 255))
        pal += b'Dr. Halo'.ljust(20, b'\0')
        for c in colours:
            if len(pal) % 512 + 6 > 512:
                pal += bytes(512 - len(pal) % 512)
            pal += struct.pack('<HHH', *c)
        with open(os.path.splitext(path)[0] + '.pal', 'wb') as f:
            f.write(pal)


def cut_files():
    return [
        ('grey_halo.cut', lambda t, o, s: write_cut(o, s['grey'].pixels), GREY, 'grey'),
        ('pal_halo.cut', lambda t, o, s: write_cut(o, s['index'], s['colours']), PALETTE, 'pal'),
    ]


MODULES = {'bmp': bmp_files, 'tga': tga_files, 'pcx': pcx_files, 'pict': pict_files, 'gif': gif_files,
           'cut': cut_files}


def make(module):
    s = sources()
    data = os.path.join(HERE, '..', module, 'tests', 'data')
    os.makedirs(data, exist_ok=True)
    lines = ['# file width height model fnv1a-of-shown-pixels (made by kit/make_golden.py)']
    with tempfile.TemporaryDirectory() as tmp:
        write_sources(tmp, s)
        for name, maker, model, kind in MODULES[module]():
            out = os.path.join(data, name)
            maker(tmp, out, s)
            lines.append('%s %d %d %d %s' % (name, W, H, model, fnv(shown(s, kind))))
    with open(os.path.join(data, 'golden.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    for m in sys.argv[1:] or sorted(MODULES):
        make(m)
