"""Reads a histogram data or statistics file as a person would.

    hstdata.py FILE

Lines end with CR LF.  Comment lines begin with "#": the header lines
("# Number Of Samples: 256", ...) and the legend.  Prints
    header KEY=VALUE          one line per "# Key: value" header line
    legend FIELD|FIELD...     the legend's fields, tab-separated in the file
    row N1 N2 ...             the numbers of each other non-empty line
"""
import sys

text = open(sys.argv[1], "rb").read().decode("utf-8")
lines = text.split("\r\n")
if text.replace("\r\n", "").find("\n") >= 0:
    print("bare line feed")
for line in lines:
    if not line.strip():
        continue
    if line.startswith("# ") and ": " in line:
        key, value = line[2:].split(": ", 1)
        print("header %s=%s" % (key.strip(), value.strip()))
    elif line.startswith("#") or not any(ch.isdigit() for ch in line):
        print("legend " + "|".join(f.strip() for f in line.lstrip("#").split("\t")))
    else:
        print("row " + " ".join(str(float(f)) for f in line.split("\t")))
