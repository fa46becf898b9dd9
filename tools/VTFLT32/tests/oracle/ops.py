"""The image operations' pixel rules, written out independently of the
operation library: integer results rounded half up and clipped to the
type's range, floating point in float64 then cast to float32.

ops.py CASES: each line of the file CASES is one case
"KIND OP TOP VALUE A B OUT":
  KIND   image | number | logic-image | logic-number
  OP     the macro constant's name (OPA_ADD ...)
  TOP    the type's top value (1, 255, 4095, 65535), 0 for floating point
  VALUE  the offset or factor (image), the number (number)
  A, B   raw float64 samples (B unused for the number kinds); OUT likewise
"""
import sys
import numpy as np


def integer(x, top):
    return np.clip(np.floor(x + 0.5), 0, top)


def arithmetic(op, a, b, v, top, image):
    fl = top == 0
    m = float(top)
    with np.errstate(divide='ignore', invalid='ignore', over='ignore'):
        if op == 'OPA_ADD' or op == 'OPA_ACC':
            r = a + b + (v if image else 0)
        elif op == 'OPA_SUB':
            r = a - b + (v if image else 0)
        elif op == 'OPA_DIFF':
            r = np.abs(a - b) + (v if image else 0)
        elif op == 'OPA_MULT':
            r = a * b * (v if image else 1)
        elif op == 'OPA_DIV':
            f = v if image else 1
            q = np.where(b == 0, 0, a / np.where(b == 0, 1, b) * f)
            zero = 0 if fl else np.where(a * f == 0, 0, m)
            r = np.where(b == 0, zero, q)
        elif op == 'OPA_AVG':
            r = (a + b) / 2
        elif op == 'OPA_MAX':
            r = np.maximum(a, b)
        elif op == 'OPA_MIN':
            r = np.minimum(a, b)
        elif op == 'OPA_SET':
            r = b + 0 * a
        elif op == 'OPA_INV':
            r = np.where(a == 0, 0 if fl else m, b / np.where(a == 0, 1, a))
        elif op == 'OPA_X2':
            r = a * a if fl else a * a / m
        elif op == 'OPA_SQR':
            r = np.sqrt(np.maximum(a, 0)) if fl else np.sqrt(a * m)
        elif op == 'OPA_LOG':
            r = np.where(a > 0, np.log(np.where(a > 0, a, 1)), 0) if fl else m * np.log1p(a) / np.log1p(m)
        elif op == 'OPA_EXP':
            r = np.exp(a) if fl else np.exp(a * np.log1p(m) / m) - 1
        elif op == 'OPA_X2Y':
            r = np.power(a, b) if fl else m * np.power(a / m, b)
        else:
            raise SystemExit('unknown ' + op)
    return r.astype(np.float32).astype(np.float64) if fl else integer(r, m)


def logic(op, a, b, top):
    if top == 0:
        # Floating point: Set copies or fills, AND with 0 clears.
        if op == 'OPL_SET':
            return b + 0 * a
        if op == 'OPL_AND':
            return np.where(b == 0, 0, a)
        raise SystemExit('refused ' + op)
    t = int(top)
    x = a.astype(np.int64)
    y = np.minimum(b.astype(np.int64), t)
    r = {'OPL_AND': x & y, 'OPL_OR': x | y, 'OPL_XOR': x ^ y, 'OPL_NAND': ~(x & y), 'OPL_NOR': ~(x | y),
         'OPL_NOT': ~x, 'OPL_SET': y + 0 * x}[op]
    return (r & t).astype(np.float64)


def run(kind, op, top, value, pa, pb, out):
    top = float(top)
    value = float(value)
    a = np.fromfile(pa, dtype=np.float64)
    b = np.fromfile(pb, dtype=np.float64) if kind.endswith('image') else np.full(a.shape, value)
    if kind == 'logic-image' or kind == 'logic-number':
        r = logic(op, a, b, top)
    else:
        r = arithmetic(op, a, b, value, top, kind == 'image')
    r.astype(np.float64).tofile(out)


for line in open(sys.argv[1]):
    if line.strip():
        run(*line.split())
