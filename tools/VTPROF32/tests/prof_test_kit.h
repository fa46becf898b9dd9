// What the line profile's tests share: the test image made by a BASIC
// macro (img[y, x] = (7x + 13y + (x*y mod 17)) mod 251, 8-bit), helpers
// that print a profile's values, and the Python oracles of tests/oracle.
#pragma once

#include "batch_run.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace proftest {

inline constexpr int kWidth = 64, kHeight = 48;

// Make(w, h): a new 8-bit image of the formula.  Blank(w, h): one of 0s.
// Values(label): "label R N v0 v1 ..." of the current profile (R the
// answer of VtProfGet, N the samples, all channels).
inline const std::string kMacroKit = "Sub Make(ByVal w As Integer, ByVal h As Integer)\r\n"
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
                                     "Sub Blank(ByVal w As Integer, ByVal h As Integer)\r\n"
                                     " Dim doc As Long\r\n"
                                     " doc = VtWsCreate(w, h, 72, IMC_GRAY)\r\n"
                                     "End Sub\r\n"
                                     "Sub Values(ByVal label As String)\r\n"
                                     " Dim n As Integer, c As Integer, r As Long, i As Long, s As String\r\n"
                                     " Dim v(0 To 99999) As Single\r\n"
                                     " r = VtProfGet(PROFGET_SAMPLES, 0, n)\r\n"
                                     " r = VtProfGet(PROFGET_CHANNELS, 0, c)\r\n"
                                     " r = VtProfGet(PROFGET_VALUES, n * c, v(0))\r\n"
                                     " s = label & \" \" & CStr(r) & \" \" & CStr(n)\r\n"
                                     " For i = 0 To CLng(n) * c - 1\r\n"
                                     "  s = s & \" \" & CStr(v(i))\r\n"
                                     " Next i\r\n"
                                     " Print s\r\n"
                                     "End Sub\r\n";

// The tool's settings as a first start finds them: what one test's
// profiles leave when they close is not the next test's start.
inline void resetProfileSettings(HWND mainWindow)
{
    SettingHandle* settings = OpenSetting(mainWindow, 1, 0x20006);
    const std::pair<const char*, int> defaults[]
        = {{"ProfileType", 1016}, {"ProfType", 0}, {"ThickFunc", 3}, {"SCalib", 1}, {"ICalib", 1}, {"ColorMode", 0},
            {"FullScale", 0}, {"Display", 2}, {"SaveHeader", 0}, {"DDESaveHeader", 0}};
    for (const auto& [key, value] : defaults)
        SetSettingInt("LineProfile", key, value, settings);
    // No placement kept: a window opens at its own size and place.
    for (const char* key : {"MainWinPos", "OrderWinPos"})
        SetSettingString("LineProfile", key, "", settings);
    CloseSetting(settings);
}

inline std::string oracleFolder()
{
    return VTPROF32_ORACLE_DIR;
}

inline bool numpyPresent()
{
    return std::system("/usr/bin/python3 -c 'import numpy, skimage.draw' >/dev/null 2>&1") == 0;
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

// The lines of a shell command's output split into numbers.
inline std::vector<std::vector<double>> oracleLines(const std::string& command, int& status)
{
    const std::string out = batch_run::capture(command, status);
    std::vector<std::vector<double>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(numbersOf(line));
    return lines;
}

// The expected values of each case (JSON objects of profile_oracle.py).
inline std::vector<std::vector<double>> expectedValues(
    const std::vector<std::string>& cases, int w = kWidth, int h = kHeight)
{
    std::string json = "{\"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) + ", \"cases\": [";
    for (size_t i = 0; i < cases.size(); ++i)
        json += (i ? ", " : "") + cases[i];
    json += "]}";
    const std::string input = batch_run::dataFolder() + "oracle-cases.json";
    batch_run::writeText(input, json);
    int status = -1;
    auto lines = oracleLines("/usr/bin/python3 " + oracleFolder() + "/profile_oracle.py < " + input, status);
    EXPECT_EQ(status, 0) << json;
    return lines;
}

// "label R N v0 v1 ..." of the macro's output: {R, N, v...}; empty when
// the label is missing.
inline std::vector<double> shownValues(const std::string& out, const std::string& label)
{
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(label + " ", 0) == 0)
            return numbersOf(line.substr(label.size()));
    return {};
}

// A file as the Python reader of data files reads it.
struct DataFile {
    bool read = false;
    int blankBefore = -1;
    bool crlf = false;
    std::vector<std::vector<double>> rows;
};

inline DataFile readDataFile(const std::string& path)
{
    int status = -1;
    const std::string out
        = batch_run::capture("/usr/bin/python3 " + oracleFolder() + "/profdata.py '" + path + "' 2>&1", status);
    DataFile f;
    std::istringstream in(out);
    std::string line;
    if (status != 0 || !std::getline(in, line) || line.rfind("file ", 0) != 0) {
        ADD_FAILURE() << path << ": " << out;
        return f;
    }
    std::istringstream head(line.substr(5));
    size_t rows = 0;
    std::string ends;
    head >> f.blankBefore >> rows >> ends;
    f.crlf = ends == "crlf";
    for (size_t i = 0; i < rows && std::getline(in, line); ++i)
        f.rows.push_back(numbersOf(line));
    f.read = f.rows.size() == rows;
    return f;
}

// Values printed as Singles against doubles: equal within a Single's
// precision.
inline void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4 * std::max(1.0, std::fabs(expected[i]))) << what << " [" << i << "]";
}

} // namespace proftest
