// The Count/Size tool's object editing dialogs over the program's frame on a
// real X server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of
// the test's own) with a window manager: the smoothing and flattening
// dialogs, the split dialog with two drawn lines over the image window and
// the draw dialog, each read back with xwd and kept as
// blob-screens/editdlg-*.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at; the split dialog's lines are
// checked to show in green on the image window.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "blob.h"
#include "corimg.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace editscreen {

constexpr const char* kSmoothCaption = "ｵﾌﾞｼﾞｪｸﾄの平滑化";
constexpr const char* kFlattenCaption = "背景の平坦化";
constexpr UINT kShapeDone = 741;
constexpr UINT kWindowPainted = 876;
constexpr UINT kCancel = 8002;

struct Pending {
    const char* caption = nullptr;
    std::function<void(HWND)> drive;
};
Pending g_pending;

void CALLBACK onDialogUp(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = g_pending.caption ? FindWindow(nullptr, g_pending.caption) : nullptr;
    if (!dialog)
        return; // not yet: the timer comes again
    KillTimer(nullptr, id);
    auto drive = std::move(g_pending.drive);
    g_pending = {};
    if (drive)
        drive(dialog);
}

CORIMG screenImage()
{
    const CORIMG image = CorImgCreateEx(200, 150, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(200);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x)
            row[static_cast<size_t>(x)] = static_cast<BYTE>(x >= 40 && x < 160 && y >= 50 && y < 100 ? 200 : 30);
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

void moveTo(HWND window, int x, int y)
{
    RECT r {};
    GetWindowRect(window, &r);
    MoveWindow(window, x, y, r.right - r.left, r.bottom - r.top, TRUE);
}

int countColour(const vttest::XwdPicture& pic, const RECT& r, uint32_t colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height
                && (pic.pixels[static_cast<size_t>(y * pic.width + x)] & 0xFFFFFF) == colour)
                ++n;
    return n;
}

int showDialogs(const std::string& display)
{
    if (!vttest::installOn(display))
        return 2;
    HWND frame = nullptr;
    openImageFrame(frame);
    if (!frame)
        return 3;
    MoveWindow(frame, 0, 0, 420, 320, TRUE);
    ShowWindow(frame, SW_SHOW);
    InitIpcPrivate(frame, nullptr);
    SetMacroCommandHandler(&DispatchMacroCommand);
    const CORIMG image = screenImage();
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    if (!view)
        return 4;
    HMODULE tool = LoadLibrary("VTBLOB32");
    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto entry = tool ? reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    using Table = const blob::EditDialogEntries* (*)();
    using Engine = const blob::EngineEntries* (*)();
    auto table = tool ? reinterpret_cast<Table>(GetProcAddress(tool, "BlobEditDialogEntries")) : nullptr;
    auto engine = tool ? reinterpret_cast<Engine>(GetProcAddress(tool, "BlobEngineEntries")) : nullptr;
    if (!entry || !table || !engine)
        return 5;
    entry(nullptr, frame, 0, 0, 0, -1, nullptr);
    const blob::EditDialogEntries* d = table();
    const blob::EngineEntries* e = engine();
    vttest::settle(8);

    int failures = 0;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    };
    const auto shoot = [&](const char* name, vttest::XwdPicture& pic) {
        if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, name)) {
            fail("the screen could not be read back and kept");
            return false;
        }
        return true;
    };

    // The modal ones, driven from a timer inside their loops.
    bool smoothShown = false;
    g_pending = {kSmoothCaption, [&](HWND dialog) {
                     smoothShown = true;
                     moveTo(dialog, 20, 340);
                     vttest::XwdPicture pic;
                     shoot("editdlg-smoothing", pic);
                     SendMessage(dialog, WM_COMMAND, IDOK, 0);
                 }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    if (d->runSmoothingDialog(frame, 5) != 5)
        fail("the smoothing dialog did not answer its amount");
    if (!smoothShown)
        fail("the smoothing dialog did not come up");

    bool flattenShown = false;
    blob::CountState options = e->tool().defaults;
    options.brightObjects = 1;
    options.featureSize = 15;
    g_pending = {kFlattenCaption, [&](HWND dialog) {
                     flattenShown = true;
                     moveTo(dialog, 20, 340);
                     vttest::XwdPicture pic;
                     shoot("editdlg-flattening", pic);
                     SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                 }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    if (d->runFlattenDialog(frame, options) != 0)
        fail("a cancelled flattening dialog answered OK");
    if (!flattenShown)
        fail("the flattening dialog did not come up");

    // The split dialog with two lines across the bright bar.
    d->openSplitDialog(frame);
    HWND split = e->tool().splitDialog;
    if (!split) {
        fail("the split dialog did not open");
    } else {
        moveTo(split, 20, 340);
        const POINT lines[2][2] = {{{80, 20}, {80, 130}}, {{120, 20}, {130, 130}}};
        for (const auto& line : lines) {
            e->setIrregularAoiPoints(image, line, 2);
            SendMessage(split, WM_COMMAND, kShapeDone, 0);
        }
        vttest::settle(8);
        SendMessage(split, WM_COMMAND, kWindowPainted, reinterpret_cast<LPARAM>(view));
        vttest::XwdPicture pic;
        if (shoot("editdlg-split", pic)) {
            RECT r {};
            GetWindowRect(view, &r);
            if (countColour(pic, r, 0x00FF00) < 100)
                fail("the drawn lines do not show in green on the image window");
        }
        SendMessage(split, WM_COMMAND, kCancel, 0);
        vttest::settle(8);
        if (e->tool().splitDialog)
            fail("Cancel did not close the split dialog");
    }

    d->openDrawDialog(frame);
    HWND draw = e->tool().splitDialog;
    if (!draw) {
        fail("the draw dialog did not open");
    } else {
        moveTo(draw, 20, 340);
        vttest::XwdPicture pic;
        shoot("editdlg-draw", pic);
        SendMessage(draw, WM_COMMAND, kCancel, 0);
        vttest::settle(8);
    }
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class EditDialogsOnX11 : public vttest::ManagedScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(EditDialogsOnX11, TheFourDialogsShowAndTheSplitLinesAreDrawn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(showDialogs(m_display)), ::testing::ExitedWithCode(0), "");
}

} // namespace editscreen
