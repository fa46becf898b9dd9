#!/usr/bin/env python3
"""Reads a chart data file with Python's csv module and prints its rows, one
line each, the cell texts separated by the unit separator (0x1f).

    read_delimited.py FILE comma|tab
"""
import csv
import sys


def main():
    path, kind = sys.argv[1], sys.argv[2]
    delimiter = "," if kind == "comma" else "\t"
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, delimiter=delimiter))
    sys.stdout.buffer.write("".join("\x1f".join(r) + "\n" for r in rows).encode("utf-8"))


if __name__ == "__main__":
    main()
