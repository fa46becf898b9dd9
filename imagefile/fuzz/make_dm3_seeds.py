#!/usr/bin/python3
"""Writes the seed files of the DM3 reader's fuzz target.

Usage: /usr/bin/python3 make_dm3_seeds.py [CORPUS_DIR]

Each seed is a small DigitalMicrograph 3 file made by the test-file
generator (formats/dm3/tests/dm3gen.py): a 2-D image of each accepted data
type, several images, a thumbnail, 1-D, 3-D and 4-D data, big-endian
streams, calibrations and display limits.  Every file stays under 20 KB.
"""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "formats", "dm3", "tests", "dm3gen.py")
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vtfile32_dm3_fuzz", "corpus")

CAL = {"units": ["nm", "nm"], "scale": [0.5, 0.25], "origin": [1, 2],
       "brightness": {"units": "counts", "scale": 1, "origin": 0}}

SEEDS = {}
for code in (6, 10, 1, 2, 7, 9, 11, 12):
    SEEDS["type%02d" % code] = {"images": [{"dims": [12, 9], "type": code, "data": "random:%d" % code}]}
SEEDS["three_images"] = {"images": [{"dims": [8, 8], "type": 2}, {"dims": [8, 8], "type": 2},
                                    {"dims": [8, 8], "type": 2}]}
SEEDS["thumbnail"] = {"images": [{"dims": [16, 8], "type": 10}, {"dims": [4, 2], "type": 6}],
                      "thumbnails": [1], "documents": [{"image": 0, "high": 900, "low": 3}]}
SEEDS["line_profile"] = {"images": [{"dims": [256], "type": 2, "units": ["eV"], "scale": [0.1], "origin": [0]}]}
SEEDS["cube"] = {"images": [{"dims": [8, 8, 5], "type": 10}]}
SEEDS["hypercube"] = {"images": [{"dims": [4, 4, 3, 2], "type": 6}]}
SEEDS["big_endian"] = {"byteorder": "be", "images": [{"dims": [10, 6], "type": 7, "data": "random:4"}],
                       "documents": [{"image": 0, "high": 100, "low": -100}]}
SEEDS["calibrated"] = {"images": [dict({"dims": [10, 10], "type": 6, "description": "grid",
                                        "microscope": {"Name": "TEM", "Voltage": 200}}, **CAL)]}
SEEDS["real8_limits"] = {"images": [{"dims": [6, 4], "type": 12, "data": "const:1e308"}],
                         "documents": [{"image": 0, "high": 1e308, "low": -1e308}]}
SEEDS["no_display_info"] = {"images": [{"dims": [6, 4], "type": 2}],
                            "documents": [{"image": 0, "noDisplayInfo": True}]}
SEEDS["refused_complex"] = {"images": [{"dims": [4, 4], "type": 3}]}


def main():
    os.makedirs(CORPUS, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, description in sorted(SEEDS.items()):
            json_path = os.path.join(work, name + ".json")
            with open(json_path, "w") as f:
                json.dump(description, f)
            out = os.path.join(CORPUS, name + ".dm3")
            subprocess.run([sys.executable, GENERATOR, json_path, out], check=True)
            size = os.path.getsize(out)
            if size > 20000:
                sys.exit("%s is %d bytes" % (out, size))
            print("%-20s %6d bytes" % (name, size))


if __name__ == "__main__":
    main()
