// The caliper in the program with one painted image window: its state, a
// line sampler drawn by the sampler command, and a page of the tool window
// made as a child of the main frame (the tool window being another's).
#pragma once

#include "sampler_request.h"
#include "statements.h"
#include "caliper_in_program.h"

#include "clpr.h"
#include "corimg.h"
#include "window.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace clprtest {

// The image the profile oracle reads: (7x + 13y) mod 251.
constexpr int kImageWidth = 64;
constexpr int kImageHeight = 48;

class CaliperPage : public CaliperInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CaliperInProgram::SetUp());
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
    void TearDown() override { CaliperInProgram::TearDown(); }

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
        const int32_t points[4] = {x0, y0, x1, y1};
        MacroRequest r = LineSamplerRequest(name, points);
        ProgressCallback progress = nullptr;
        const int answer = MacroExecFunction(frame, kCreateSamplerCommand, &r, &progress);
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
