// The caliper in the program with one painted image window: its state, a
// line sampler drawn by the sampler command, and a page of the tool window
// made as a child of the main frame (the tool window being another's).
#pragma once

#include "tool_in_program.h"

#include "clpr.h"
#include "corimg.h"
#include "window.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace clprtest {

// The image the profile oracle reads: (7x + 13y) mod 251.
constexpr int kImageWidth = 64;
constexpr int kImageHeight = 48;

// The statements recorded since the last look, without the "ret = " in
// front, and forgotten.
inline std::vector<std::string> TakeStatements()
{
    std::vector<std::string> out;
    std::istringstream in(RecordedText());
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.rfind("ret = ", 0) == 0)
            line = line.substr(6);
        if (!line.empty())
            out.push_back(line);
    }
    ResetStatementBuffer();
    return out;
}

class CaliperPage : public ToolInProgram {
protected:
    CaliperPage()
        : ToolInProgram("VTCLPR32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Caliper"));
        clpr::Tool().dropTask();
        clpr::Tool().Enter(frame, nullptr);
        image = CorImgCreateEx(kImageWidth, kImageHeight, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        paint();
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        task = clpr::Tool().task(true);
        ASSERT_NE(task, nullptr);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        clpr::Tool().dropTask();
        closeTool();
    }

    void paint()
    {
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_TRUE(area);
        for (int y = 0; y < kImageHeight; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            ASSERT_NE(row, nullptr);
            for (int x = 0; x < kImageWidth; ++x)
                row[x] = static_cast<uint8_t>((7 * x + 13 * y) % 251);
        }
        CorImgCloseArea(area);
    }

    // A line sampler from (x0, y0) to (x1, y1) made by VtClprCreateSampler
    // as a macro sends it; the command's answer.
    int drawLine(const char* name, int x0, int y0, int x1, int y1)
    {
        int32_t points[4] = {x0, y0, x1, y1};
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = 10020;
        r.values[0] = 0;
        r.values[1] = reinterpret_cast<LONG_PTR>(name);
        r.flags[1] = MACRO_ARG_IN_TEXT;
        r.sizes[1] = -1;
        r.values[2] = reinterpret_cast<LONG_PTR>(points);
        r.flags[2] = MACRO_ARG_IN;
        r.sizes[2] = sizeof points;
        r.values[3] = 2;
        r.argCount = 4;
        ProgressCallback progress = nullptr;
        const int answer = MacroExecFunction(frame, 10020, &r, &progress);
        ResetStatementBuffer();
        return answer;
    }

    clpr::CaliperImageState* state() const { return task->activeState(false); }
    clpr::Sampler* current() const { return state() ? state()->current() : nullptr; }

    // The page's window as a child of the main frame.
    HWND makePage(clpr::CaliperPage& page)
    {
        const RECT area {10, 10, 10 + 480, 10 + 320};
        const HWND window = page.Create(frame, area);
        EXPECT_NE(window, nullptr);
        if (window)
            ShowWindow(window, SW_SHOW);
        return window;
    }

    CORIMG image = -1;
    HWND view = nullptr;
    clpr::CaliperTask* task = nullptr;
};

} // namespace clprtest
