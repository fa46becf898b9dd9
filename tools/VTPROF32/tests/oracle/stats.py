"""Statistics of profile samples from numpy.

    stats.py VALUES LOW HIGH

VALUES holds one sample a line (nan for a missing one).  Prints, NaN
samples left out as the profile's statistics leave them out:

  five SUM MINIMUM MAXIMUM STD MEAN     (std with ddof=0)
  range INSIDE OUTSIDE                  sums from LOW to HIGH inclusive,
                                        and of the samples beside them
"""
import sys

import numpy as np


def main():
    values = np.loadtxt(sys.argv[1], dtype=np.float64, ndmin=1)
    low, high = int(sys.argv[2]), int(sys.argv[3])
    five = [np.nansum(values), np.nanmin(values), np.nanmax(values), np.nanstd(values, ddof=0), np.nanmean(values)]
    print("five", " ".join(repr(float(v)) for v in five))
    inside = np.nansum(values[low:high + 1])
    outside = np.nansum(values[:low]) + np.nansum(values[high + 1:])
    print("range", repr(float(inside)), repr(float(outside)))


if __name__ == "__main__":
    main()
