"""Reads the line profile's data and statistics files as a spreadsheet
would: every line that is not a comment ("#...") nor empty holds numbers
separated by tabs, each right-aligned in 11 characters.  Prints, for each
file named on the command line, a line "file BLANK ROWS ENDS" (BLANK the
empty lines before its first line, ROWS its number lines, ENDS "crlf" when
every line ends with CR LF) and then its rows, one line of numbers each.
A file it cannot read so prints "error" and the reason.
"""
import sys


def read(path):
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")
    ends = "crlf" if text.replace("\r\n", "").find("\n") < 0 and text.endswith("\r\n") else "other"
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    blank = 0
    for line in lines:
        if line.strip():
            break
        blank += 1
    rows, comments = [], []
    for line in lines:
        if not line.strip():
            continue
        if line.startswith("#"):
            comments.append(line)
            continue
        cells = line.split("\t")
        for c in cells:
            if len(c) < 11:
                raise ValueError("a cell narrower than 11 characters: %r" % c)
        rows.append([float(c) for c in cells])
    return {"rows": rows, "comments": comments, "blank_before": blank, "line_ends": ends}


def main():
    for path in sys.argv[1:]:
        try:
            f = read(path)
        except (OSError, ValueError) as e:
            print("error", str(e).replace("\n", " "))
            continue
        print("file", f["blank_before"], len(f["rows"]), f["line_ends"])
        for row in f["rows"]:
            print(" ".join(repr(v) for v in row))


if __name__ == "__main__":
    main()
