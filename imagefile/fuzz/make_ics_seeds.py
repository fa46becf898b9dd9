#!/usr/bin/env python3
"""Writes the seed corpus of vtfile32_ics_fuzz: small valid ICS/IDS sets,
each as header text, one NUL byte, then the data file's bytes."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "vtfile32_ics_fuzz", "corpus")


def header(order, sizes, fmt="integer", sign="unsigned", extra=""):
    lines = ["\t", "ics_version\t1.0", "filename\tseed",
             "layout\tparameters\t%d" % len(order),
             "layout\torder\t" + "\t".join(order),
             "layout\tsizes\t" + "\t".join(str(s) for s in sizes),
             "representation\tformat\t" + fmt,
             "representation\tsign\t" + sign]
    return ("\n".join(lines) + "\n" + extra).encode()


def samples(sizes):
    n = 1
    for s in sizes[1:]:
        n *= s
    return n


def seed(name, order, sizes, fmt="integer", sign="unsigned", extra="", pack=None):
    n = samples(sizes)
    if pack is None:
        body = bytes((i * 7) & 0xFF for i in range(n * sizes[0] // 8))
    else:
        body = b"".join(struct.pack(pack, v) for v in range(n))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header(order, sizes, fmt, sign, extra) + b"\0" + body)


def main():
    os.makedirs(OUT, exist_ok=True)
    seed("gray8", ["bits", "x", "y"], [8, 4, 3])
    seed("z_stack", ["bits", "x", "y", "z"], [8, 3, 2, 4],
         extra="parameter\tscale\t1\t0.2\t0.2\t0.5\nparameter\tunits\tbits\tum\tum\tmm\n")
    seed("interleaved", ["bits", "ch", "x", "y", "z"], [8, 3, 2, 2, 2],
         extra="parameter\tch\t488\t561\t640\n")
    seed("signed16", ["bits", "x", "y", "ch"], [16, 2, 2, 2], sign="signed",
         extra="representation\tbyte_order\t1\t2\nparameter\tch\tDAPI\tGFP\n", pack="<h")
    seed("big16", ["bits", "x", "y", "t"], [16, 2, 2, 3],
         extra="representation\tbyte_order\t2\t1\nparameter\tt\t0\t0.5\t1.5\n"
               "history\tdate\tWednesday February 13 10:20:30 2008\nparameter\tunits\tbits\tum\tum\tms\n",
         pack=">H")
    seed("twelve", ["bits", "x", "y"], [16, 3, 2],
         extra="layout\tsignificant_bits\t12\nrepresentation\tbyte_order\t1\t2\n", pack="<H")
    seed("int32", ["bits", "x", "y", "probe"], [32, 2, 1, 2], sign="signed",
         extra="parameter\tprobe\t1\t2\n", pack="<i")
    seed("real32", ["bits", "x", "y"], [32, 2, 2], fmt="real", sign="signed",
         extra="sensor\ts_params\tLambdaEm\t520\nsensor\ts_params\tNumAperture\t1.4\n", pack="<f")
    seed("real64be", ["bits", "x", "y"], [64, 2, 1], fmt="real", sign="signed",
         extra="representation\tbyte_order\t8\t7\t6\t5\t4\t3\t2\t1\n", pack=">d")
    seed("ch_t_other", ["bits", "x", "y", "ch", "t", "phase"], [8, 2, 1, 2, 2, 2],
         extra="history\tdate\tWednesday, February 13, 2008 10:20:30\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
