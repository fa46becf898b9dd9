// The pieces of BASIC the headless tests share: a macro makes its own
// 16 x 16 grey image of known samples and prints the active image's samples
// back, so that a test compares what a filter did without a file between;
// and the numpy oracle the tests compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace flttest {

constexpr int kSampleSide = 16;

// The samples Sub Pattern writes.
inline int patternSample(int x, int y)
{
    return (x * 29 + y * 53 + x * y * 7) % 251;
}

// Sub WritePatternSamples: the current frame of the active 16 x 16 grey image set
// to patternSample.
constexpr const char* kWritePatternSub
    = "Sub WritePatternSamples()\r\n"
      " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 15) As Integer\r\n"
      " whole(2) = 16: whole(3) = 16\r\n"
      " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To 15\r\n"
      "  For x = 0 To 15\r\n"
      "   row(x) = (x * 29 + y * 53 + x * y * 7) Mod 251\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(h)\r\n"
      "End Sub\r\n";

// Sub Pattern: a new 16 x 16 grey image of patternSample; the module's
// variable doc holds its document id.
inline const std::string kPatternSub = std::string("Dim doc As Long\r\n"
                                                   "Sub Pattern()\r\n"
                                                   " doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
                                                   " WritePatternSamples\r\n"
                                                   "End Sub\r\n")
    + kWritePatternSub;

// Sub Dump: the active 16 x 16 image's samples on one line "px v v v ...",
// row after row.
constexpr const char* kDumpSub = "Sub Dump()\r\n"
                                 " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                                 " Dim row(0 To 15) As Integer, s As String\r\n"
                                 " whole(2) = 16: whole(3) = 16\r\n"
                                 " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
                                 " s = \"px\"\r\n"
                                 " For y = 0 To 15\r\n"
                                 "  r = VtDocGetLine(h, y, row(0))\r\n"
                                 "  For x = 0 To 15\r\n"
                                 "   s = s & \" \" & CStr(row(x))\r\n"
                                 "  Next x\r\n"
                                 " Next y\r\n"
                                 " r = VtDocCloseVri(h)\r\n"
                                 " Print s\r\n"
                                 "End Sub\r\n";

// The macro of a table of cases: after `helpers`, each case in a Sub of its
// own that prints "[name]" and runs the case's body, followed by Sub Dump
// where `dumps` says so; Sub `mainName` calls them in order.
template<typename Case, typename Dumps>
std::string CaseTableMacro(
    const std::string& helpers, const std::string& mainName, const std::vector<Case>& cases, Dumps dumps)
{
    std::string script = helpers;
    std::string main = "Sub " + mainName + "()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n";
        script += " Print \"[" + std::string(cases[i].name) + "]\"\r\n";
        script += cases[i].body;
        if (dumps(cases[i]))
            script += " Dump\r\n";
        script += "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    return script + main + "End Sub\r\n";
}

// What case `name` of a CaseTableMacro printed: the output after its
// heading "[name]", into `lines`; false, and nothing, when the heading is
// missing.
inline bool CaseLines(const std::string& out, const std::string& name, std::istringstream& lines)
{
    const std::string head = "[" + name + "]\n";
    const size_t from = out.find(head);
    if (from == std::string::npos)
        return false;
    lines.clear();
    lines.str(out.substr(from + head.size()));
    return true;
}

// The samples of a "px v v v ..." line.
inline std::vector<int> pixelsOf(const std::string& line)
{
    std::vector<int> v;
    std::istringstream in(line.substr(2));
    for (int x = 0; in >> x;)
        v.push_back(x);
    return v;
}

// What case `name` answered, checked as "r <result>", and then, when the
// case dumped the image (`dumped`), the samples it dumped; empty when it
// did not.  A missing heading or dump is a failure of the test.
inline std::vector<int> caseSamples(
    const std::string& out, const std::string& name, const std::string& result, bool dumped)
{
    std::istringstream lines;
    if (!CaseLines(out, name, lines)) {
        ADD_FAILURE() << "case " << name << " printed nothing: " << out;
        return {};
    }
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "r " + result);
    if (!dumped)
        return {};
    std::getline(lines, line);
    if (line.rfind("px", 0) != 0) {
        ADD_FAILURE() << "case " << name << " dumped no samples: " << line;
        return {};
    }
    return pixelsOf(line);
}

// The samples of the first "px" line a run printed.
inline std::vector<double> dumpedSamples(const std::string& out)
{
    std::vector<double> v;
    const size_t at = out.find("px");
    if (at == std::string::npos)
        return v;
    std::istringstream in(out.substr(at + 2, out.find('\n', at) - at - 2));
    for (int x = 0; in >> x;)
        v.push_back(x);
    return v;
}

inline bool haveNumpy()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

// The whole numbers of each line a Python script prints, the script
// written to `path` first; nothing when it cannot run.
inline std::vector<std::vector<int>> pythonLines(const std::string& script, const std::string& path)
{
    std::ofstream(path, std::ios::binary) << script;
    std::vector<std::vector<int>> out;
    FILE* p = popen(("/usr/bin/python3 " + path).c_str(), "r");
    if (!p)
        return out;
    std::string line;
    char chunk[8192];
    while (std::fgets(chunk, sizeof chunk, p)) {
        line += chunk;
        if (line.back() != '\n')
            continue;
        std::istringstream in(line);
        std::vector<int> v;
        for (int x = 0; in >> x;)
            v.push_back(x);
        out.push_back(v);
        line.clear();
    }
    pclose(p);
    return out;
}

// The numbers of the first line a Python script prints.
inline std::vector<int> pythonLine(const std::string& script, const std::string& path)
{
    std::vector<std::vector<int>> lines = pythonLines(script, path);
    return lines.empty() ? std::vector<int> {} : lines.front();
}

} // namespace flttest
