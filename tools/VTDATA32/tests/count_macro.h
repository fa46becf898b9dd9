// The BASIC pieces of the collector's macro tests.  CountAboveHundred:
// Count/Size counts the active image's objects of 100 and above, unfiltered,
// with every measurement, and the function answers the count.
#ifndef VTDATA32_TESTS_COUNT_MACRO_H
#define VTDATA32_TESTS_COUNT_MACRO_H

#include <string>

namespace collectortest {

inline const std::string kCountAboveHundred = "Function CountAboveHundred() As Long\r\n"
                                              " Dim r As Long\r\n"
                                              " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
                                              " r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
                                              " r = VtBlbEnableMeas(BLBM_ALL, 1)\r\n"
                                              " r = VtBlbSetRange(100, 255)\r\n"
                                              " CountAboveHundred = VtBlbCount()\r\n"
                                              "End Function\r\n";

// Paint k: a new 64 x 48 grey image, 200 where the test's
// Inside(k, x, y) is true and 0 elsewhere.
inline const std::string kPaintInside
    = "Sub Paint(ByVal k As Integer)\r\n"
      " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long, row(0 To 63) As Integer\r\n"
      " Dim doc As Long\r\n"
      " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
      " whole(2) = 64: whole(3) = 48\r\n"
      " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To 47\r\n"
      "  For x = 0 To 63\r\n"
      "   row(x) = 0\r\n"
      "   If Inside(k, x, y) Then row(x) = 200\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(h)\r\n"
      "End Sub\r\n";

} // namespace collectortest

#endif // VTDATA32_TESTS_COUNT_MACRO_H
