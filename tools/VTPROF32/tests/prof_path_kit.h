// What the tests of the path on the image share: the tool loaded in the
// program with an image window of the tests' formula, the profile's
// commands as the macro stubs send them, and the mouse on the image window
// at image points (the window converts them as the user's clicks are).
#pragma once

#include "prof_test_kit.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>
#include <vtsys/winuser.h>

#include <utility>
#include <vector>

namespace proftest {

using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

inline constexpr UINT kCreate = 18000, kLineMove = 18020, kSetAttr = 18120, kGet = 18160, kSetFreeForm = 18170;
inline constexpr int kLineType = 106, kGeometry = 127, kStatistics = 111;

class PathInProgram : public ToolInProgram {
protected:
    PathInProgram()
        : ToolInProgram("VTPROF32")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("LineProfile")); }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        // The profiles closing with their images keep their geometry, band
        // and display in the settings, which the program's other runs
        // read: the next tests start from the defaults again.
        closeImagesUnsaved();
        SettingHandle* settings = OpenSetting(frame, 1, 0x20006);
        const struct {
            const char* key;
            int value;
        } defaults[] = {{"ProfileType", 1016}, {"ProfType", 0}, {"ThickFunc", 3}, {"SCalib", 1}, {"ICalib", 1},
            {"ColorMode", 0}, {"FullScale", 0}, {"Display", 2}, {"SaveHeader", 0}, {"DDESaveHeader", 0}};
        for (const auto& d : defaults)
            SetSettingInt("LineProfile", d.key, d.value, settings);
        CloseSetting(settings);
        closeTool();
    }

    // An 8-bit image of the tests' formula in a window of its own.
    HWND openImage(int w = kWidth, int h = kHeight)
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; area && y < h; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<uint8_t>((7 * x + 13 * y + (x * y) % 17) % 251);
        }
        if (area)
            CorImgCloseArea(area);
        images.push_back(image);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        return view;
    }

    // The profile of a new image, opened as the menu item does, of
    // geometry 1016, 1017 or 1018.
    void openProfile(int geometry = 1016)
    {
        SettingHandle* settings = OpenSetting(frame, 1, 0x20006);
        SetSettingInt("LineProfile", "ProfileType", geometry, settings);
        CloseSetting(settings);
        ASSERT_NE(openImage(), nullptr);
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, 0, nullptr), 1);
        client = tool<ClientProc>("ProfileClientProc");
        ASSERT_NE(client, nullptr);
    }

    LONG command(UINT number, std::initializer_list<LONG_PTR> values, void* out = nullptr, LONG outSize = 0) const
    {
        return stubCommand(number, values, nullptr, out, outSize, 2);
    }

    std::vector<int32_t> line() const
    {
        std::vector<int32_t> ends(4, -1);
        EXPECT_EQ(command(kGet, {102, 0}, ends.data(), 16), 0);
        return ends;
    }

    int samples() const
    {
        int16_t n = -1;
        EXPECT_EQ(command(kGet, {100, 0}, &n, 2), 0);
        return n;
    }

    std::vector<double> values() const
    {
        const int n = samples();
        std::vector<float> v(static_cast<size_t>(std::max(n, 0)));
        if (n > 0) {
            EXPECT_EQ(command(kGet, {104, n}, v.data(), n * 4), 0);
        }
        return {v.begin(), v.end()};
    }

    // The range cursors' sample indices, the lower first.
    std::pair<int, int> cursors() const
    {
        float range[8] = {};
        EXPECT_EQ(command(kGet, {105, 0}, range, sizeof range), 0);
        return {static_cast<int>(range[6]), static_cast<int>(range[7])};
    }

    POINT toWindow(POINT image) const
    {
        POINT out {};
        PointListRequest r {view, &image, &out, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
        return out;
    }

    // A mouse message to the image window at image point (x, y); the
    // window's answer (0 when a tool took it).
    LRESULT mouse(UINT message, int x, int y, WPARAM keys = 0) const
    {
        const POINT w = toWindow({x, y});
        const WPARAM buttons = message == WM_LBUTTONUP || message == WM_MOUSEMOVE ? 0 : MK_LBUTTON;
        return SendMessage(view, message, keys | buttons,
            MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(w.x)), static_cast<WORD>(static_cast<SHORT>(w.y))));
    }
    // The mouse hovers, presses, moves and lets go.
    void drag(POINT from, POINT to, WPARAM keys = 0) const
    {
        mouse(WM_MOUSEMOVE, from.x, from.y);
        mouse(WM_LBUTTONDOWN, from.x, from.y, keys);
        mouse(WM_MOUSEMOVE, to.x, to.y, keys | MK_LBUTTON);
        mouse(WM_LBUTTONUP, to.x, to.y, keys);
    }
    void click(POINT at) const
    {
        mouse(WM_LBUTTONDOWN, at.x, at.y);
        mouse(WM_LBUTTONUP, at.x, at.y);
    }
    // A double click as the window system delivers it: the first click,
    // then the double click in place of the second press, and its release.
    void doubleClick(POINT at) const
    {
        click(at);
        mouse(WM_LBUTTONDBLCLK, at.x, at.y);
        mouse(WM_LBUTTONUP, at.x, at.y);
    }

    std::vector<CORIMG> images;
    HWND view = nullptr;
    ClientProc client = nullptr;
};

} // namespace proftest
