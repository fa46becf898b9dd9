// The statements the detector list records for three detectors made in
// the detector dialog on a 200 x 60 grey image whose pixels are their x
// (no smoothing): a peak detector with offset 10 and sensitivity 30, a
// rising detector, and a pattern detector captured from the 7-sample line
// from (10, 30) to (16, 30) at matching level 50.  The pattern is each
// pixel in percent of the 8-bit range, x * 100 / 255 with two decimals.
#pragma once

#include <string>
#include <vector>

namespace clprtest {

inline const std::vector<std::string> kPeakStatements = {
    "VtClprCreateDerivativeEdge(\"最高点\", \"A\", 255, 10, CLPR_PEAK)",
    "VtClprSet(CLPRE_SENS, 30)",
};

inline const std::vector<std::string> kRisingStatements = {
    "VtClprCreateDerivativeEdge(\"立ち上がり点\", \"B\", 255, 0, CLPR_RISING)",
};

inline const std::vector<std::string> kPatternStatements = {
    "vtPattern( 0) =  3.92 : vtPattern( 1) =  4.31 : vtPattern( 2) =  4.71 : vtPattern( 3) =  5.10 : vtPattern( 4) "
    "=  5.49",
    "vtPattern( 5) =  5.88 : vtPattern( 6) =  6.27",
    "VtClprCreatePatternMatchEdge(\"パターン\", \"C\", 255, 0, 50, vtPattern(0), 7)",
};

} // namespace clprtest
