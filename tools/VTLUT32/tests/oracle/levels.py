#!/usr/bin/python3
# Answers for the level-table tests from scikit-image, one JSON request a
# line on standard input, one answer a line on standard output:
#   {"op": "rescale", "levels": [...], "in": [a, b], "out": [c, d]}
#       exposure.rescale_intensity of the levels (as float64) with those
#       ranges: the values as floats.
#   {"op": "equalize", "dtype": "uint8" | "uint16", "pixels": [...]}
#       exposure.equalize_hist of the pixels: the values in [0, 1].
import json
import sys

import numpy as np
from skimage import exposure

for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    q = json.loads(line)
    if q["op"] == "rescale":
        levels = np.asarray(q["levels"], dtype=np.float64)
        v = exposure.rescale_intensity(levels, in_range=tuple(q["in"]), out_range=tuple(q["out"]))
    elif q["op"] == "equalize":
        pixels = np.asarray(q["pixels"], dtype=q["dtype"])
        v = exposure.equalize_hist(pixels)
    else:
        raise SystemExit("unknown request " + q["op"])
    print(" ".join(repr(float(x)) for x in np.ravel(v)))
