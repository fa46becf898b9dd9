#!/usr/bin/python3
# The expected counts of the histogram tests, from numpy.histogram over the
# test's values (value i: ((i * 2654435761) mod 2^32) / 2^32 * 200 - 50,
# for i below 20000, exact in doubles on both sides), for 10, 100 and 1000
# bins over the values' own range.  Writes histogram_counts.h beside it:
#   /usr/bin/python3 histogram_counts.py
import os

import numpy as np

N = 20000
i = np.arange(N, dtype=np.uint64)
v = ((i * np.uint64(2654435761)) % np.uint64(2**32)).astype(np.float64) / 4294967296.0 * 200.0 - 50.0

out = ["// Made by histogram_counts.py (numpy " + np.__version__ + "): numpy.histogram of the test's",
       "// values over their own range.",
       "#pragma once", "", "namespace historacle {", "",
       "constexpr int kValues = %d;" % N, ""]
for bins in (10, 100, 1000):
    counts, _ = np.histogram(v, bins=bins)
    out.append("constexpr int kCounts%d[] = {" % bins)
    row = []
    for k, c in enumerate(counts):
        row.append(str(int(c)))
        if len(row) == 20:
            out.append("    " + ", ".join(row) + ",")
            row = []
    if row:
        out.append("    " + ", ".join(row) + ",")
    out.append("};")
    out.append("")
out.append("} // namespace historacle")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "histogram_counts.h"), "w") as f:
    f.write("\n".join(out) + "\n")
