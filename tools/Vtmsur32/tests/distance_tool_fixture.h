// The distance tool built into the tests in the program: its window
// opened from its menu entry, the pointer on the image windows, the VtDist
// commands served by it, and the distances of an image window.
#pragma once

#include "meas_tools_fixture.h"
#include "tool_in_program.h"

#include "distance.h"
#include "kspfx/buttonbar.h"
#include "meastools.h"
#include "measwindow.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"

#include <ksovr50.h>
#include <vtsys/harness.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The distance commands' entry of the tool built into this test.
VT_EXPORT int WINAPI MacroExecFunction2(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace distancetest {

namespace harness = vtsys::harness;

constexpr int kDraw = 1071, kSelect = 1050, kDeleteSelected = 1065, kDeleteAll = 1066, kColourBox = 2059;
// Controls of the properties dialog.
constexpr int kPropName = 2060, kPropShowName = 2062, kPropShowUnit = 2063, kPropDigits = 2064, kPropWidth = 2069;

class DistanceTool : public ToolInProgram {
protected:
    DistanceTool()
        : ToolInProgram("Vtmsur32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Distances"));
        vtmsur::tool().Enter(frame, nullptr);
        view = newImage(300, 200);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        harness::setMessageBoxResponder(nullptr);
        harness::setDialogResponder(nullptr);
        vtmsur::DropDistanceTask();
        closeTool();
    }

    // A distance command served by the tool of this test: the numbers as
    // 16-bit arguments, `value` as a 32-bit one, then the output or text
    // argument when given.
    LONG distCommand(UINT number, std::initializer_list<int> values, void* arg = nullptr, LONG flags = MACRO_ARG_OUT,
        LONG size = 0) const
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = number;
        for (int v : values)
            r.values[r.argCount++] = v;
        if (arg) {
            r.values[r.argCount] = reinterpret_cast<LONG_PTR>(arg);
            r.flags[r.argCount] = flags;
            r.sizes[r.argCount] = size;
            ++r.argCount;
        }
        ProgressCallback progress = nullptr;
        return MacroExecFunction2(frame, static_cast<int>(number), &r, &progress);
    }
    LONG getLong(int attribute, LONG& value) const
    {
        int32_t v = -1;
        const LONG r = distCommand(10040, {attribute}, &v, MACRO_ARG_OUT, 4);
        value = v;
        return r;
    }
    LONG setLong(int attribute, LONG value) const { return distCommand(10050, {attribute, static_cast<int>(value)}); }
    LONG tag(int index, int flag) const { return distCommand(10030, {index, flag}); }
    LONG remove(int index) const { return distCommand(10060, {index}); }
    std::string name(int index) const
    {
        char text[4096] = {};
        return distCommand(10070, {11, index}, text, MACRO_ARG_OUT_TEXT, sizeof text) == 0 ? std::string(text)
                                                                                           : std::string("<none>");
    }

    // A new image window, active.
    HWND newImage(int width, int height) const
    {
        if (VtWsCreate(width, height, 72, IMC_GRAY) < 0)
            return nullptr;
        harness::pumpPending();
        return reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
    }
    static void activate(HWND view)
    {
        const HWND child = GetParent(view);
        SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        harness::pumpPending();
    }
    // Measure > Distance: the library's menu entry with code 2.
    HWND openWindow()
    {
        const int answer = vtmsur::tool().enterMenu(pfx::MenuCall {nullptr, frame, 0, 0, 0, 2, nullptr});
        EXPECT_EQ(answer, 0) << "the menu entry";
        if (answer != 0)
            return nullptr;
        harness::pumpPending();
        task = vtmsur::TheDistanceTask(false);
        window = task ? vtmsur::DistanceDialogWindow(task->dialog) : nullptr;
        EXPECT_NE(task, nullptr);
        EXPECT_NE(window, nullptr);
        meastest::TakeStatements();
        return window;
    }
    HWND item(int id) const { return GetDlgItem(window, id); }
    void click(int id) const
    {
        SendMessage(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
            reinterpret_cast<LPARAM>(vtmsur::DistanceToolbar(task->dialog)));
        harness::pumpPending();
    }
    // A toolbar button's state.
    bool pressed(int id) const
    {
        return SendMessage(vtmsur::DistanceToolbar(task->dialog), pfx::kTbIsButtonChecked, id, 0) > 0;
    }
    bool enabled(int id) const
    {
        return SendMessage(vtmsur::DistanceToolbar(task->dialog), pfx::kTbIsButtonEnabled, id, 0) > 0;
    }

    POINT toClient(HWND on, POINT at) const
    {
        POINT client {};
        PointListRequest request {on, &at, &client, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        return client;
    }
    // A line drawn with the pointer from `from` to `to` (image pixels).
    void drag(HWND on, POINT from, POINT to) const
    {
        const POINT p = toClient(on, from), q = toClient(on, to);
        harness::mouseDown(on, p.x, p.y);
        harness::mouseMove(on, (p.x + q.x) / 2, (p.y + q.y) / 2, MK_LBUTTON);
        harness::mouseMove(on, q.x, q.y, MK_LBUTTON);
        harness::mouseUp(on, q.x, q.y);
        harness::pumpPending();
    }
    void clickAt(HWND on, POINT at) const
    {
        const POINT p = toClient(on, at);
        harness::click(on, p.x, p.y);
        harness::pumpPending();
    }
    // Three distances of 30, 50 and 100 pixels.
    void drawThree(HWND on) const
    {
        drag(on, {10, 10}, {40, 10});
        drag(on, {10, 60}, {40, 100});
        drag(on, {200, 20}, {200, 120});
    }

    LONG count() const
    {
        LONG n = -1;
        return getLong(0, n) == 0 ? n : -1;
    }
    float length(int index) const
    {
        float v = -1;
        return distCommand(10090, {20, index}, &v, MACRO_ARG_OUT, 4) == 0 ? v : -1.0f;
    }
    CkGraphOverlay* overlayOf(HWND on) const { return task ? task->overlayOf(on, false) : nullptr; }
    std::vector<CkGraphObj*> lines(HWND on) const
    {
        std::vector<CkGraphObj*> out;
        vtmsur::MeasurementDocument* d = task ? task->documentOf(overlayOf(on)) : nullptr;
        for (int i = 0; d && i < d->Count(); ++i)
            out.push_back(vtmsur::ObjectOfFeature(overlayOf(on), *d->FeatureAt(i)));
        return out;
    }
    static std::vector<std::string> statements() { return meastest::TakeStatements(); }

    HWND view = nullptr;
    HWND window = nullptr;
    vtmsur::DistanceTask* task = nullptr;
};

} // namespace distancetest
