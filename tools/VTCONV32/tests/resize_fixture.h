// The resize part of the conversion tool loaded into the program as the
// program loads it, over the program's own main frame and image windows:
// the Resize dialog opened through InterfaceFunction and answered by a
// responder that types and clicks as the user would, VtWsScale through
// MacroExecFunction, and the library's own size rules, resampling and
// failure hook reached through ConvResizeTestEntries.
#pragma once

#include "conv_fixture.h"
#include "tool_fixture.h"
#include "model/macroflags.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "resize.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "opxaoi.h"
#include "opxcal.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Named apart from the other parts' fixtures, which share the unity build.
namespace resizetest {

using namespace convtest;

constexpr int kResizeWidthSize = 200;
constexpr int kResizeHeightSize = 201;
constexpr int kResizeWidthSizeSpin = 202;
constexpr int kResizeDistort = 204;
constexpr int kResizeWidthPercent = 205;
constexpr int kResizeHeightPercent = 206;
constexpr int kResizeSmooth = 207;
constexpr int kResizeWidthPercentSpin = 208;
constexpr int kResizeUnit = 210;

inline std::string itemText(HWND dialog, int id)
{
    char text[64] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A field typed into as the user does: focus, everything selected, the
// characters typed one by one.
inline void typeInto(HWND dialog, int id, const std::string& text)
{
    HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, WM_CLEAR, 0, 0);
    vtsys::harness::typeText(text);
    vtsys::harness::pumpPending();
}

inline void clickBox(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

inline void pressButton(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// An up-down arrow clicked: up +1, down -1.
inline void stepSpin(HWND dialog, int id, int delta)
{
    NMUPDOWN n {};
    n.hdr.hwndFrom = GetDlgItem(dialog, id);
    n.hdr.idFrom = static_cast<UINT_PTR>(id);
    n.hdr.code = UDN_DELTAPOS;
    n.iDelta = delta;
    SendMessage(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&n));
}

inline void chooseUnit(HWND dialog, int index)
{
    SendDlgItemMessage(dialog, kResizeUnit, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kResizeUnit, CBN_SELCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(dialog, kResizeUnit)));
}

inline SIZE sizeOf(CORIMG image)
{
    SHORT s[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, s);
    return {static_cast<WORD>(s[0]), static_cast<WORD>(s[1])};
}

inline LONG framesOf(CORIMG image)
{
    LONG n = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &n);
    return n;
}

class ResizeTool : public convtest::ConvCommandTool {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openCommands("XFORMLIB"));
        e = entries<conv::ResizeTestEntries>("ConvResizeTestEntries");
        ASSERT_NE(e, nullptr);
        e->hook() = {};
        setMeasure(0);
        vtsys::harness::clearShownDialogs();
    }

    void TearDown() override
    {
        if (e)
            e->hook() = {};
        WriteProfileString("intl", "iMeasure", nullptr);
        closeCommands();
    }

    // The system's length unit: 0 centimetres, 1 inches.
    static void setMeasure(int value) { WriteProfileString("intl", "iMeasure", std::to_string(value).c_str()); }

    // An image of width x height (sample of frame f at x, y by the rule) at
    // `dpi`, in a window that becomes the active one.
    CORIMG openImage(
        int width, int height, int type, int dpi, int frames = 1,
        const std::function<int(int, int, int)>& rule
        = [](int x, int y, int f) { return (x * 7 + y * 13 + f * 10) % 251; })
    {
        const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
        EXPECT_GE(image, 0);
        for (int f = 0; f < frames; ++f) {
            CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
            for (int y = 0; y < height; ++y) {
                std::vector<BYTE> b(static_cast<size_t>(width));
                std::vector<WORD> w(static_cast<size_t>(width));
                for (int x = 0; x < width; ++x) {
                    b[size_t(x)] = static_cast<BYTE>(rule(x, y, f));
                    w[size_t(x)] = static_cast<WORD>(rule(x, y, f));
                }
                CorImgWriteRow(area, y, wide(type) ? static_cast<const void*>(w.data()) : b.data(), 0);
            }
            CorImgCloseArea(area);
        }
        const LONG ppm = static_cast<LONG>(dpi * 10000.0 / 254.0 + 0.5);
        CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, ppm, nullptr);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        return image;
    }

    CORIMG activeImage() const { return static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0)); }

    // The dialog of the next command answered by the responder.
    void answer(std::function<void(HWND)> responder)
    {
        auto kept = std::make_shared<std::function<void(HWND)>>(std::move(responder));
        auto done = std::make_shared<bool>(false);
        vtsys::harness::setDialogResponder([kept, done](HWND dialog) {
            if (!*done) {
                *done = true;
                (*kept)(dialog);
            }
        });
    }

    HWND view = nullptr;
    const conv::ResizeTestEntries* e = nullptr;
};

} // namespace resizetest
