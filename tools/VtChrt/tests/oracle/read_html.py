#!/usr/bin/env python3
"""Reads the table of a chart data HTML page with Python's html.parser and
prints one line per TR,
the cell texts (entities decoded, &nbsp; as an empty text) separated by
the unit separator (0x1f).

    read_html.py FILE
"""
import sys
from html.parser import HTMLParser


class Cells(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append(self.cell.replace("\xa0", ""))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        parser = Cells()
        parser.feed(f.read())
    rows = parser.rows
    sys.stdout.buffer.write("".join("\x1f".join(r) + "\n" for r in rows).encode("utf-8"))


if __name__ == "__main__":
    main()
