// What the histogram tool's tests share: the test images made by BASIC
// macros (grey: img[y, x] = (7x + 13y + (x*y mod 17)) mod 251, 8-bit; RGB:
// red that, green 255 - red, blue (x*y) mod 256), a Sub that prints the
// current histogram's counts, and the Python oracles of tests/oracle.
#pragma once

#include "batch_run.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace histtest {

inline constexpr int kWidth = 64, kHeight = 48;

// Make(w, h): a new 8-bit image of the formula; MakeRgb(w, h) the RGB one;
// Blank(w, h, type): one of 0s.  Counts(label): "label R v0 v1 ..." of all
// the counts VtHstGet gives (R its answer).
inline const std::string kMacroKit
    = "Sub Make(ByVal w As Integer, ByVal h As Integer)\r\n"
      " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 511) As Integer, doc As Long\r\n"
      " doc = VtWsCreate(w, h, 72, IMC_GRAY)\r\n"
      " whole(2) = w: whole(3) = h\r\n"
      " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To h - 1\r\n"
      "  For x = 0 To w - 1\r\n"
      "   row(x) = (7 * x + 13 * y + ((x * y) Mod 17)) Mod 251\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(hv)\r\n"
      "End Sub\r\n"
      "Sub MakeRgb(ByVal w As Integer, ByVal h As Integer)\r\n"
      " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 1535) As Integer, doc As Long, red As Integer\r\n"
      " doc = VtWsCreate(w, h, 72, IMC_RGB)\r\n"
      " whole(2) = w: whole(3) = h\r\n"
      " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To h - 1\r\n"
      "  For x = 0 To w - 1\r\n"
      "   red = (7 * x + 13 * y + ((x * y) Mod 17)) Mod 251\r\n"
      "   row(3 * x) = red: row(3 * x + 1) = 255 - red: row(3 * x + 2) = (x * y) Mod 256\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(hv)\r\n"
      "End Sub\r\n"
      "Sub Blank(ByVal w As Integer, ByVal h As Integer, ByVal t As Integer)\r\n"
      " Dim doc As Long\r\n"
      " doc = VtWsCreate(w, h, 72, t)\r\n"
      "End Sub\r\n"
      "Sub Counts(ByVal label As String)\r\n"
      " Dim r As Long, i As Long, s As String, n As Long, c As Integer\r\n"
      " Dim v(0 To 199999) As Single\r\n"
      " r = VtHstGet(HSTGET_BINS32, 0, n): r = VtHstGet(HSTGET_CHANNELS, 0, c)\r\n"
      " r = VtHstGet(HSTGET_VALUES, -1, v(0))\r\n"
      " s = label & \" \" & CStr(r)\r\n"
      " For i = 0 To n * c - 1\r\n"
      "  s = s & \" \" & CStr(v(i))\r\n"
      " Next i\r\n"
      " Print s\r\n"
      "End Sub\r\n";

// The tool's settings as a first start finds them, and no window
// placement kept: what one test's windows leave when they close is not the
// next test's start.
inline void clearHistoPlacements(HWND mainWindow)
{
    SettingHandle* settings = OpenSetting(mainWindow, 1, 0x20006);
    const std::pair<const char*, int> defaults[]
        = {{"SaveHeader", 0}, {"Display", 2}, {"DDESaveHeader", 0}, {"SCalib", 1}, {"ICalib", 1}, {"ColorMode", 1}};
    for (const auto& [key, value] : defaults)
        SetSettingInt("Histogram", key, value, settings);
    for (const char* key : {"HstWinPos", "OrderWinPos"})
        SetSettingString("Histogram", key, "", settings);
    CloseSetting(settings);
}

inline bool numpyPresent()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

inline std::string oracleFolder()
{
    return VTHIST32_ORACLE_DIR;
}

inline std::vector<double> numbersOf(const std::string& line)
{
    std::vector<double> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end != word.c_str())
            out.push_back(v);
    }
    return out;
}

// numpy's counts of the test image `kind` ("grey" or "rgb"), channel after
// channel.
inline std::vector<double> numpyCounts(const char* kind, int w = kWidth, int h = kHeight)
{
    int status = -1;
    const std::string out = batch_run::capture("/usr/bin/python3 " + oracleFolder() + "/hist_counts.py " + kind + " "
            + std::to_string(w) + " " + std::to_string(h),
        status);
    EXPECT_EQ(status, 0) << out;
    return numbersOf(out);
}

// "label R v0 v1 ..." of the macro's output: {R, v...}; empty when the
// label is missing.
inline std::vector<double> shownValues(const std::string& out, const std::string& label)
{
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(label + " ", 0) == 0)
            return numbersOf(line.substr(label.size()));
    return {};
}

// A file as the Python reader gives it.
struct HistFile {
    std::vector<std::string> headers; // "Key=value"
    std::vector<std::string> legends; // "field|field"
    std::vector<std::vector<double>> rows;
    bool bareLineFeed = false;
};

inline HistFile readHistFile(const std::string& path)
{
    int status = -1;
    const std::string out
        = batch_run::capture("/usr/bin/python3 " + oracleFolder() + "/hstdata.py '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    HistFile f;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("header ", 0) == 0)
            f.headers.push_back(line.substr(7));
        else if (line.rfind("legend ", 0) == 0)
            f.legends.push_back(line.substr(7));
        else if (line.rfind("row ", 0) == 0)
            f.rows.push_back(numbersOf(line.substr(4)));
        else if (line == "bare line feed")
            f.bareLineFeed = true;
    }
    return f;
}

} // namespace histtest
