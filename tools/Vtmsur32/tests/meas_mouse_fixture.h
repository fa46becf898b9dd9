// The measurement tool in the program with an image window to draw on: the
// user's mouse on the window, the tool's client procedure, and the features
// of the active image as the VtMeas commands read them.
#pragma once

#include "batch_run.h"
#include "meas_tools_fixture.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "model/record.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace meastest {

using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

// A feature as the commands read it: its kind's constant, its name and its
// points (x y x y ...).
struct Read {
    int kind = -99;
    std::string name;
    std::vector<int32_t> points;
};

class MeasurementTools : public ToolInProgram {
protected:
    MeasurementTools()
        : ToolInProgram("Vtmsur32")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("Measurements")); }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeTool();
    }

    HWND openImage(int width = 200, int height = 150)
    {
        const CORIMG image = CorImgCreateEx(width, height, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        images.push_back(image);
        const HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        vtsys::harness::pumpPending();
        return view;
    }

    ClientProc proc() const { return tool<ClientProc>("MeasurementClientProc"); }
    int event(HWND window, int flag, UINT code, WPARAM wParam, LPARAM lParam) const
    {
        const ClientProc p = proc();
        return p ? p(window, 0, flag, code, wParam, lParam) : -100;
    }

    // VtMeasTool(code) as a macro sends it.
    int chooseTool(int code) const { return stubCommand(14130, {code}); }

    POINT toClient(HWND view, POINT at) const
    {
        POINT client {};
        PointListRequest request {view, &at, &client, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        return client;
    }
    void drag(HWND view, POINT from, POINT to) const
    {
        POINT p = toClient(view, from);
        vtsys::harness::mouseDown(view, p.x, p.y);
        const POINT q = toClient(view, to);
        vtsys::harness::mouseMove(view, (p.x + q.x) / 2, (p.y + q.y) / 2, MK_LBUTTON);
        vtsys::harness::mouseMove(view, q.x, q.y, MK_LBUTTON);
        vtsys::harness::mouseUp(view, q.x, q.y);
        vtsys::harness::pumpPending();
    }
    void clickAt(HWND view, POINT at) const
    {
        const POINT p = toClient(view, at);
        vtsys::harness::click(view, p.x, p.y);
        vtsys::harness::pumpPending();
    }

    int count() const
    {
        int16_t n = -1;
        return stubCommand(14140, {1, 0}, nullptr, &n, sizeof n) == 0 ? n : -1;
    }
    Read feature(int index) const
    {
        Read r;
        int16_t value = -1;
        if (stubCommand(14140, {106, index}, nullptr, &value, sizeof value) == 0)
            r.kind = value;
        char name[4096] = {};
        MacroRequest text {};
        text.size = MACRO_REQUEST_SIZE;
        text.command = 14140;
        text.argCount = 3;
        text.values[0] = 200;
        text.values[1] = index;
        text.values[2] = reinterpret_cast<LONG_PTR>(name);
        text.flags[2] = MACRO_ARG_OUT_TEXT;
        text.sizes[2] = sizeof name;
        ProgressCallback progress = nullptr;
        if (const auto exec = tool<MacroExecFunctionProc>("MacroExecFunction");
            exec && exec(frame, 14140, &text, &progress) == 0)
            r.name = name;
        int16_t n = 0;
        if (stubCommand(14140, {100, index}, nullptr, &n, sizeof n) == 0 && n > 0) {
            r.points.resize(static_cast<size_t>(2 * n));
            stubCommand(14140, {102, index}, nullptr, r.points.data(), static_cast<LONG>(r.points.size() * 4));
        }
        return r;
    }

    // Each feature as the commands read it, one line each: kind, name,
    // points and the values of area, length, angle, and the mean, minimum,
    // maximum, centre and perpendicular distances (VtMeasGet 106, 200, 102,
    // 201).
    std::string listing() const
    {
        std::string left;
        for (int i = 0; i < count(); ++i) {
            const Read r = feature(i);
            float v[32] = {};
            stubCommand(14140, {201, i}, nullptr, v, sizeof v);
            std::string xy;
            for (size_t k = 0; k < r.points.size(); ++k)
                xy += (k ? " " : "") + std::to_string(r.points[k]);
            char numbers[160];
            std::snprintf(numbers, sizeof numbers, "%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", v[2], v[3], v[9], v[10],
                v[11], v[12], v[13], v[14]);
            left += std::to_string(r.kind) + " " + r.name + " [" + xy + "] " + numbers;
        }
        return left;
    }
    // The statements of a session replayed by a BASIC macro run headless on
    // a fresh image of `width` x `height`, which then prints the same
    // listing of its features.
    static batch_run::Outcome replay(const std::vector<std::string>& session, int width, int height)
    {
        std::string body = "Sub Replay()\r\n Dim ret As Long, doc As Long, n As Integer, i As Integer, k As Integer\r\n"
                           " Dim p(0 To 4095) As Long, v(0 To 31) As Single, t As String, s As String, j As Integer\r\n"
                           " doc = VtWsCreate("
            + std::to_string(width) + ", " + std::to_string(height) + ", 72, IMC_GRAY)\r\n";
        int line = 0;
        for (const std::string& statement : session)
            body += " ret = " + statement + "\r\n If ret < 0 Then Print \"statement " + std::to_string(++line)
                + " failed \" & CStr(ret)\r\n";
        body += " ret = VtMeasGet(1, 0, n)\r\n"
                " For i = 0 To n - 1\r\n"
                "  t = Space$(4096): ret = VtMeasGet(106, i, k): ret = VtMeasGet(200, i, t): t = Left$(t, InStr(t, "
                "Chr$(0)) - 1): ret = VtMeasGet(102, i, p(0))\r\n"
                "  ret = VtMeasGet(100, i, j): s = \"\"\r\n"
                "  For ret = 0 To 2 * j - 1\r\n"
                "   If ret > 0 Then s = s & \" \"\r\n"
                "   s = s & CStr(p(ret))\r\n"
                "  Next\r\n"
                "  ret = VtMeasGet(201, i, v(0))\r\n"
                "  Print CStr(k) & \" \" & t & \" [\" & s & \"] \" & Format$(v(2), \"0.000\") & \" \" & Format$(v(3), "
                "\"0.000\") & \" \" & Format$(v(9), \"0.000\") & \" \" & Format$(v(10), \"0.000\")"
                " & \" \" & Format$(v(11), \"0.000\") & \" \" & Format$(v(12), \"0.000\") & \" \" & Format$(v(13), "
                "\"0.000\") & \" \" & Format$(v(14), \"0.000\")\r\n"
                " Next\r\n"
                "End Sub\r\n";
        return batch_run::runMacro("Replay", body);
    }

    // The statements recorded since the last look, and forgotten.
    static std::vector<std::string> takeStatements() { return meastest::TakeStatements(); }

    std::vector<CORIMG> images;
};

} // namespace meastest
