// A table of macro cases run in one BASIC macro by the program headless:
// each case prints its name and the code its call answered; an image it
// loaded is saved as TIFF and closed by the macro. Then each case's code,
// the words on the error output and the saved pages, read back with
// libtiff, are checked.
#pragma once

#include "format_support.h"
#include "load_probe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace format_test {

struct MacroCase {
    std::string name;
    std::string call;                    // the statement whose result is printed
    std::string result;                  // "" any code of 0 or more
    std::vector<std::vector<int>> pages; // the samples of each TIFF page saved, row by row; empty: no image
    const char* words = nullptr;         // on the error output, or nullptr
    int bits = 0;                        // the bits a sample of the saved pages (8 or 16); 0: either
};

// The samples of a page as numbers.
template<typename T> std::vector<int> samplesOf(const std::vector<T>& values)
{
    return std::vector<int>(values.begin(), values.end());
}

// The macro of the cases, saving the images into dir/out<index>.tif.
inline std::string macroOfCases(const std::string& dir, const std::vector<MacroCase>& cases)
{
    std::string macro = "Sub Main\r\n Dim r As Long\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const MacroCase& c = cases[i];
        macro += " Print \"[" + std::to_string(i) + " " + c.name + "]\"\r\n";
        macro += " r = " + c.call + "\r\n";
        macro += " Print \"r \" & CStr(r)\r\n";
        if (!c.pages.empty()) {
            macro += " If r >= 0 Then\r\n";
            macro += "  Print \"saved \" & CStr(VtWsSaveAs(\"" + dir + "/out" + std::to_string(i)
                + ".tif\", \"tif\"))\r\n";
            macro += "  r = VtDocClose()\r\n";
            macro += " End If\r\n";
        }
    }
    return macro + "End Sub\r\n";
}

// Builds the macro of the cases, runs it headless in `dir` and checks every
// case.
inline void runMacroCases(const std::string& dir, const std::vector<MacroCase>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(cases[i].name.find('"'), std::string::npos) << "a case name holds a quote: " << cases[i].name;
    const batch_run::Outcome o = runMacro(dir, macroOfCases(dir, cases));
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        const MacroCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string head = "[" + std::to_string(i) + " " + c.name + "]\nr ";
        const size_t at = o.out.find(head);
        ASSERT_NE(at, std::string::npos) << o.out;
        const size_t from = at + head.size();
        const std::string result = o.out.substr(from, o.out.find('\n', from) - from);
        if (c.result.empty()) {
            char* end = nullptr;
            errno = 0;
            const long code = std::strtol(result.c_str(), &end, 10);
            EXPECT_TRUE(!result.empty() && end && *end == '\0' && errno == 0) << "not a code: " << result;
            EXPECT_GE(code, 0) << o.err;
        } else {
            EXPECT_EQ(result, c.result) << o.err;
        }
        if (c.words) {
            EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
        }
        if (c.pages.empty())
            continue;
        int bits = 0;
        const auto pages = tiffSamplePages(dir + "/out" + std::to_string(i) + ".tif", bits);
        ASSERT_EQ(pages.size(), c.pages.size()) << o.out << o.err;
        if (c.bits) {
            EXPECT_EQ(bits, c.bits);
        }
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(pages[p], c.pages[p]) << "page " << p;
    }
}

} // namespace format_test
