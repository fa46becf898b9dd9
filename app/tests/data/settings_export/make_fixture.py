#!/usr/bin/env python3
"""Writes every_kind.reg: the registry text file the settings export must
give for the tree that settings_export_test.cpp builds (EveryKindTree).

The text follows the REGEDIT4 rules on its own, not the program's code:
CR LF line ends; "REGEDIT4" and two line ends; per key (depth-first,
sub-keys by name without regard to case) a line end, the bracketed path and
a line end; per value in the order written: strings with '\\' and '"'
escaped, DWORDs as eight lower-case hex digits, binaries as "xx" bytes
joined by commas where a line that has reached 76 characters ends in ",\\"
when bytes follow and the next line starts with two blanks; other types
left out.  Run it again only when the tree of the test changes.
"""
import os

ROOT = "Software\\Export Test"


def escape(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def binary(name, data):
    line = '"%s"=hex:' % escape(name)
    lines = []
    for i, b in enumerate(data):
        line += "%02x" % b
        if i + 1 == len(data):
            break
        if len(line) >= 76:
            lines.append(line + ",\\")
            line = "  "
        else:
            line += ","
    lines.append(line)
    return "\r\n".join(lines) + "\r\n"


def value(name, kind, data):
    if kind == "sz":
        return '"%s"="%s"\r\n' % (escape(name), escape(data))
    if kind == "dword":
        return '"%s"=dword:%08x\r\n' % (escape(name), data)
    if kind == "binary":
        return binary(name, data)
    return ""  # other types are left out


# The tree of the test: (path below the root, values in write order), in
# the order of the walk.
TREE = [
    ("", [
        ("Path", "sz", "C:\\Images\\Cells\\"),
        ("Quote", "sz", 'say "hi" \\ twice'),
        ("Empty", "sz", ""),
        ("Count", "dword", 255),
        ("Top", "dword", 0xDEADBEEF),
        ("Blob", "binary", bytes(range(60))),
        ("Edge", "binary", bytes(range(100, 122))),
        ("Long name of a value", "binary", bytes(range(200, 256)) + bytes(range(0, 20))),
        ("Nothing", "binary", b""),
        ("Expanded", "expand", "%HOME%"),
        ("Wide", "qword", 1),
        ("", "sz", "the default value"),
    ]),
    ("\\Alpha", [("Name", "sz", "first")]),
    ("\\Alpha\\Deep", [("Level", "dword", 2)]),
    ("\\beta", []),
    ("\\Gamma", [("Last", "sz", "after the nested keys")]),
]


def main():
    out = "REGEDIT4\r\n\r\n"
    for path, values in TREE:
        out += "\r\n[HKEY_CURRENT_USER\\%s%s]\r\n" % (ROOT, path)
        for name, kind, data in values:
            out += value(name, kind, data)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "every_kind.reg"), "wb") as f:
        f.write(out.encode("latin-1"))


if __name__ == "__main__":
    main()
