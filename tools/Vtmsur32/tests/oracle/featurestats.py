# The statistics of lists of values, by numpy: each question line holds the
# values of one measurement; the answer line the minimum, maximum, range,
# mean, population standard deviation, sum and number of samples.
import sys

import numpy as np

with open(sys.argv[1]) as questions:
    for line in questions:
        v = np.array([float(w) for w in line.split()], dtype=np.float64)
        answer = [v.min(), v.max(), np.ptp(v), v.mean(), v.std(ddof=0), v.sum(), float(v.size)]
        print(" ".join("%.17g" % a for a in answer))
