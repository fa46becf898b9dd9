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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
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

// A statement run alone in Sub Main by the program headless: the line it
// prints and what the error output says.
struct StatementCase {
    const char* name;
    const char* statement; // %D stands for the test's folder
    const char* printed;   // the line the statement prints
    const char* words;     // what the error output must say ("" nothing asked)
};

inline void PrintTo(const StatementCase& c, std::ostream* os)
{
    *os << c.name;
}

// The text with every %D replaced by the folder.
inline std::string inFolder(std::string text, const std::string& dir)
{
    for (size_t at; (at = text.find("%D")) != std::string::npos;)
        text.replace(at, 2, dir);
    return text;
}

// Runs the case's statement in `dir` and checks what it printed and said.
inline void expectStatement(const std::string& dir, const StatementCase& c)
{
    const batch_run::Outcome outcome = runMacro(dir, "Sub Main()\r\n" + inFolder(c.statement, dir) + "\r\nEnd Sub\r\n");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, std::string(c.printed) + "\n") << outcome.err;
    if (*c.words) {
        EXPECT_NE(outcome.err.find(c.words), std::string::npos) << outcome.err;
    }
}

// A macro of its own per case: the statements of Sub Main, whether the
// program runs it, the words it prints and the 8-bit planes it saves into
// out.tif of the folder.
struct BodyCase {
    const char* what;
    std::string body;                 // statements of Sub Main
    bool runs;                        // false: the macro is refused before it runs
    std::vector<std::string> printed; // "+": a number of 0 or more
    const char* words;                // on the error output ("" none expected)
    std::vector<int> pages;           // planes of the file in out.tif ({}: no file)
};

// Runs each case's macro headless in `dir` and checks it: the pages saved
// are width x height, the sample (x, y) of page p the plane's sample
// voxel(x, y, pages[p]).
inline void runBodyCases(const std::string& dir, const std::vector<BodyCase>& cases,
    const std::function<uint8_t(int, int, int)>& voxel, uint32_t width, uint32_t height)
{
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir + "/out.tif";
        std::remove(out.c_str());
        const batch_run::Outcome o = runMacro(dir, "Sub Main\r\n" + c.body + "End Sub\r\n");
        EXPECT_EQ(o.status == 0, c.runs) << o.err;
        const std::vector<std::string> printed = printedWords(o.out);
        ASSERT_EQ(printed.size(), c.printed.size()) << o.out << o.err;
        for (size_t i = 0; i < printed.size(); ++i) {
            if (c.printed[i] == "+") {
                EXPECT_GE(std::atol(printed[i].c_str()), 0) << printed[i];
            } else {
                EXPECT_EQ(printed[i], c.printed[i]);
            }
        }
        if (*c.words) {
            EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
        }
        uint32_t w = 0, h = 0;
        const auto pages = tiffPages(out, w, h);
        ASSERT_EQ(pages.size(), c.pages.size());
        if (pages.empty())
            continue;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        for (size_t p = 0; p < pages.size(); ++p)
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    ASSERT_EQ(pages[p][y * w + x], voxel(int(x), int(y), c.pages[p])) << p << " " << x << "," << y;
    }
}

} // namespace format_test
