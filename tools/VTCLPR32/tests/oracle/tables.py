"""Python's and numpy's texts for the caliper's measurement tables.

One question a line in the file named by the first argument, one answer
line each, the texts separated by "|":

    fmt P COMMA V...     each value V in C's printf form "%*.*f" with the
                         width P + 10 and P decimals (Python's % operator
                         formats as printf does); with COMMA 1 the first
                         "." after the first character becomes ","
    stats P COMMA V...   numpy's minimum, maximum, mean, standard deviation
                         of the population, the number of values and their
                         sum, in the same form; all 0 without values
    title P WORDS...     the words joined by blanks, right-aligned by
                         "%*s" in P + 10 characters
"""
import sys

import numpy as np


def text(p, comma, v):
    t = "%*.*f" % (p + 10, p, v)
    if comma:
        at = t.find(".", 1)
        if at >= 0:
            t = t[:at] + "," + t[at + 1:]
    return t


def answer(words):
    if words[0] == "title":
        return ["%*s" % (int(words[1]) + 10, " ".join(words[2:]))]
    kind, p, comma = words[0], int(words[1]), int(words[2]) != 0
    values = np.array([float(w) for w in words[3:]], dtype=np.float64)
    if kind == "fmt":
        return [text(p, comma, v) for v in values]
    if kind == "stats":
        if values.size == 0:
            s = [0.0] * 6
        else:
            s = [values.min(), values.max(), values.mean(), values.std(ddof=0), float(values.size), values.sum()]
        return [text(p, comma, float(x)) for x in s]
    raise ValueError("unknown question " + kind)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words:
                print("|".join(answer(words)))


main()
