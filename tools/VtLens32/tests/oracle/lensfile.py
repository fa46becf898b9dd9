#!/usr/bin/env python3
# Reads lens files with Python's own INI reader: for each file named on the
# command line one line "NAME: magnification aperture index" with the three
# texts as the file holds them, "NAME: no file" or "NAME: no section", and
# "NAME: keys ..." listing every key of the section.
import configparser
import os
import sys

for path in sys.argv[1:]:
    name = os.path.basename(path)
    if not os.path.exists(path):
        print(f"{name}: no file")
        continue
    ini = configparser.ConfigParser(interpolation=None, strict=False)
    ini.optionxform = str
    with open(path, encoding="utf-8", errors="replace") as f:
        ini.read_file(f)
    if not ini.has_section("LensDefinition"):
        print(f"{name}: no section")
        continue
    s = ini["LensDefinition"]
    values = [s.get(k, "-") for k in ("Magnification", "NumericAperture", "RefractiveIndex")]
    print(f"{name}: " + " ".join(values))
    print(f"{name}: keys " + " ".join(s.keys()))
