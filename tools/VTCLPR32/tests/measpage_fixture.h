// The caliper's measurement and output pages offscreen, made into the
// program's frame (the tool window is not needed for them), over a
// sampler with three detectors and four measurements of known values.
#pragma once

#include "source_fixture.h"
#include "statements.h"
#include "table_oracle.h"

#include "model/record.h"
#include "window.h"

#include <vtsys/harness.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace clprtest {

class CaliperPages : public CaliperSource {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CaliperSource::SetUp());
        task->precision = 2;
        task->commaDecimal = false;
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        output.reset();
        page.reset();
        CaliperSource::TearDown();
    }

    // Detectors A, B and C on a sampler of step 0.5 with A's edges at
    // 3.25, 10.5 and 47.125, B's at 12 and 30, none of C; the distances of
    // A, the spacings of A, the spacings A -> B and the distances of C.
    void addMeasurements()
    {
        clpr::EdgeDetector& a = addDetector("A", "A");
        clpr::EdgeDetector& b = addDetector("B", "B");
        clpr::EdgeDetector& c = addDetector("C", "C");
        addSampler("L1", {{3.25, 10.5, 47.125}, {12, 30}, {}}, 0.5);
        task->measurements = {{clpr::kDist, &a, nullptr}, {clpr::kDist1, &a, nullptr}, {clpr::kDist2, &a, &b},
            {clpr::kDist, &c, nullptr}};
    }
    // Their values by the rules of the kinds: position x step; successive
    // differences x step; each end edge less the first unused start edge
    // before it (12 - 3.25; 10.5 is skipped, 30 has no start after 47.125).
    const std::vector<std::vector<double>> kValues = {{1.625, 5.25, 23.5625}, {3.625, 18.3125}, {4.375}, {}};

    static std::string question(const char* kind, int precision, int comma, const std::vector<double>& values)
    {
        std::ostringstream q;
        q.precision(17);
        q << kind << ' ' << precision << ' ' << comma;
        for (double v : values)
            q << ' ' << v;
        return q.str();
    }

    void makeMeasurementPage(RECT area = RECT {0, 0, 500, 400})
    {
        if (!page)
            page = clpr::MakeMeasurementPage(*task);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->Create(frame, area), nullptr);
        ShowWindow(page->Window(), SW_SHOW);
        vtsys::harness::pumpPending();
        ASSERT_NE(page->Grid(false), nullptr);
        ASSERT_NE(page->Grid(true), nullptr);
    }
    void makeOutputPage()
    {
        output = clpr::MakeOutputPage(*task);
        ASSERT_NE(output, nullptr);
        ASSERT_NE(output->Create(frame, RECT {0, 0, 500, 400}), nullptr);
        output->SetMeasurementPage(page.get());
        ShowWindow(output->Window(), SW_SHOW);
        vtsys::harness::pumpPending();
    }

    std::string gridData(int what, int row, int column)
    {
        std::string text;
        const LONG r = page->GridData(what, row, column, text);
        return r == 0 ? text : "(" + std::to_string(r) + ")";
    }

    void setSetting(const char* key, int value)
    {
        CkSetting s(frame, clpr::kSection);
        s.SetInt(key, value);
    }
    int setting(const char* key, int fallback = -12345) const
    {
        const CkSetting s(frame, clpr::kSection);
        return s.GetInt(key, fallback);
    }

    static int height(HWND window)
    {
        RECT r {};
        GetWindowRect(window, &r);
        return r.bottom - r.top;
    }

    // The statements recorded since the last look, without "ret = ".
    static std::vector<std::string> statements() { return clprtest::TakeStatements(); }

    std::unique_ptr<clpr::MeasurementPage> page;
    std::unique_ptr<clpr::OutputPage> output;
};

} // namespace clprtest
