#!/usr/bin/env python3
"""A reader of measurement files (*.msr) written from their layout alone,
with struct and nothing of the tool's code.

    msr_reader.py FILE...      per file: "head VERSION WIDTH HEIGHT", one line
                               "feature KIND ID CODE NAME-IN-HEX points N x y ...
                               sources N ... outlines N ..." a feature, one line
                               "entry ID CODE PASS NOMINAL LOWER UPPER" an entry
                               (reals as %.17g), "values N ...", then "end";
                               or "error CODE" (2 open, 3 format, 4 version, 5 read)
    msr_reader.py --bench FILE ROUNDS
                               the milliseconds of each reading of FILE (opened,
                               read and parsed) and its feature count

Layout, little-endian: u32 magic 0x53550052; the identifier as a string
(length 15, "MeasurementsDoc"); u32 version (major = top byte 4, minor =
bits 16-23 at most 5); u32 width, height; u32 F and F feature records; u32
M and M x (u32 id, u32 code, u32 pass, f64 nominal, lower, upper); with
minor 5 or more u32 N and N x u32.  A feature: u32 kind, u32 id, string
name, u32 data code; kind 19: u32 k, u32 P, k x u32, P x (i32, i32); other
kinds: u32 n, n x (i32, i32), u32 r, r x u32.  A string: a length byte
below 255, or 0xFF and a u16 length below 0xFFFE, or 0xFF 0xFFFF and a u32
length, then the bytes; 0xFF 0xFFFE marks UTF-16 units counted in the same
forms.
"""
import struct
import sys
import time


class Short(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise Short()
        b = self.data[self.at:self.at + n]
        self.at += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack('<H', self.take(2))[0]

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]

    def array(self, fmt, n):
        size = struct.calcsize('<' + fmt)
        return list(struct.unpack('<%d%s' % (n, fmt), self.take(n * size)))

    def length(self):
        n = self.u8()
        if n < 0xFF:
            return n, False
        n = self.u16()
        if n == 0xFFFE:
            n, _ = self.length()
            return n, True
        if n == 0xFFFF:
            n = self.u32()
        return n, False

    def string(self):
        n, wide = self.length()
        if wide:
            return self.take(2 * n).decode('utf-16-le', errors='replace')
        return self.take(n).decode('utf-8', errors='surrogateescape')


def read(data):
    r = Reader(data)
    try:
        if r.u32() != 0x53550052:
            return {'error': 3}
        if r.string() != 'MeasurementsDoc':
            return {'error': 3}
        version = r.u32()
        if version < 0x04000000:
            return {'error': 3}
        minor = (version >> 16) & 0xFF
        if version > 0x04FFFFFF or minor > 5:
            return {'error': 4}
        out = {'version': version, 'width': r.u32(), 'height': r.u32(), 'features': [], 'entries': []}
        for _ in range(r.u32()):
            f = {'kind': r.u32(), 'id': r.u32(), 'name': r.string(), 'code': r.u32()}
            if f['kind'] == 19:
                k = r.u32()
                total = r.u32()
                f['outlines'] = r.array('I', k)
                f['points'] = r.array('i', 2 * total)
                f['sources'] = []
            else:
                f['points'] = r.array('i', 2 * r.u32())
                f['sources'] = r.array('I', r.u32())
                f['outlines'] = []
            out['features'].append(f)
        for _ in range(r.u32()):
            fid, code, passed = r.array('I', 3)
            nominal, lower, upper = r.array('d', 3)
            out['entries'].append([fid, code, passed, nominal, lower, upper])
        out['values'] = r.array('I', r.u32()) if minor >= 5 else []
        return out
    except (Short, struct.error):
        return {'error': 5}


def lines(got):
    if 'error' in got:
        return ['error %d' % got['error']]

    def counted(word, values):
        return ' '.join([word, str(len(values) // 2 if word == 'points' else len(values))] + [str(v) for v in values])

    out = ['head %d %d %d' % (got['version'], got['width'], got['height'])]
    for f in got['features']:
        out.append(' '.join(['feature', str(f['kind']), str(f['id']), str(f['code']),
                             f['name'].encode('utf-8', errors='surrogateescape').hex() or '-',
                             counted('points', f['points']), counted('sources', f['sources']),
                             counted('outlines', f['outlines'])]))
    for e in got['entries']:
        out.append('entry %d %d %d %.17g %.17g %.17g' % tuple(e))
    out.append(counted('values', got['values']))
    out.append('end')
    return out


def main(argv):
    if len(argv) == 4 and argv[1] == '--bench':
        for _ in range(int(argv[3])):
            start = time.perf_counter()
            with open(argv[2], 'rb') as f:
                got = read(f.read())
            print('%.3f %d' % ((time.perf_counter() - start) * 1000.0, len(got.get('features', []))))
        return 0
    for path in argv[1:]:
        try:
            with open(path, 'rb') as f:
                data = f.read()
        except OSError:
            print('error 2')
            continue
        print('\n'.join(lines(read(data))))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
