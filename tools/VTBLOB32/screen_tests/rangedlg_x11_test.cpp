// The measurement dialog and the filter range dialog over the program's
// frame on a real X server (the display named by VT_SCREEN_DISPLAY, else an
// Xvfb of the test's own) with a window manager: an image of counted
// squares, the measurement dialog with its picture panel, then the filter
// range dialog opened from its range button with the histogram, the markers
// and the highlighted objects, each read back with xwd and kept as
// blob-screens/measdlg.png and blob-screens/rangedlg.png under the build's
// bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "ui/imagewin.h"

#include "blob.h"
#include "corimg.h"
#include "opxblb.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace rangescreen {

constexpr const char* kMeasCaption = "測定項目";
constexpr const char* kRangeCaption = "測定範囲の選択";
constexpr int kFilterList = 3117;
constexpr int kSetRange = 3042;
constexpr int kPicture = 3036;
constexpr int kHistogram = 1910;

std::function<bool()> g_step;

// Reading the screen back runs the message loop, which may call the timer
// again: a step runs alone.
bool g_stepping = false;

void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    if (g_stepping)
        return;
    g_stepping = true;
    const bool done = !g_step || g_step();
    g_stepping = false;
    if (done)
        KillTimer(nullptr, id);
}

// Squares of several sizes on a dark background.
CORIMG squaresImage()
{
    const CORIMG image = CorImgCreateEx(240, 160, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(240);
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 240; ++x) {
            const int cx = x % 40, cy = y % 40;
            const int size = 6 + ((x / 40) * 3 + (y / 40) * 5) % 20;
            row[static_cast<size_t>(x)]
                = static_cast<BYTE>(cx >= 5 && cy >= 5 && cx < 5 + size && cy < 5 + size ? 220 : 30);
        }
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

blob::CountState* attachCount(CORIMG image)
{
    auto* record = static_cast<blob::CountState*>(CorImgAlloc(66, sizeof(blob::CountState)));
    if (!record)
        return nullptr;
    record->rangeCount = 1;
    record->labelMode = 1;
    record->showMeasureGraphics = 1;
    record->drawScale = 1.0f;
    record->ranges[0].low[0] = 128;
    record->ranges[0].high[0] = 255;
    record->ranges[0].colour[2] = 255; // red
    for (int id = 0; id < blob::kMeas; ++id) {
        record->filterRange[id][0] = 0;
        record->filterRange[id][1] = 1e9f;
    }
    record->filterRange[OPXBLB_M_AREA][0] = 150;
    record->filterRange[OPXBLB_M_AREA][1] = 420;
    const int enabled[] = {OPXBLB_M_AREA, OPXBLB_M_PERIMETER, OPXBLB_M_BOXX, OPXBLB_M_ROUNDNESS};
    WORD flags[blob::kMeas] = {};
    for (int id : enabled) {
        record->measEnabled[id] = 1;
        flags[id] = 1;
    }
    const LONG set = OpxBlbCreateSet();
    double bounds[2] = {128, 255};
    OpxBlbParam(set, 13, 0, 0, bounds);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    OpxBlbCount(area, set, 0);
    CorImgCloseArea(area);
    OpxBlbParam(set, 1, -1, 0, flags);
    OpxBlbAttachImage(set, image, nullptr);
    record->sets[0] = set;
    CorImgSetLocalData(image, &record, static_cast<LONG>(sizeof record), BLOB_STATE_TAG, -1);
    return record;
}

// Runs in the test's own process: both dialogs shown, read back and
// checked; the exit status.
int showDialogs(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    if (const int code = run.open(&squaresImage, {520, 380}))
        return code;
    if (!attachCount(run.image))
        return 6;
    auto measProc = run.lookUp<DLGPROC>("dlgEnableMeasurements");
    if (!measProc)
        return 7;
    run.macro(run.frame, 1, nullptr, nullptr);
    vttest::settle(8);

    bool measShown = false, rangeShown = false;
    HWND meas = nullptr;
    int stage = 0;
    g_step = [&]() {
        if (stage == 0) {
            meas = FindWindow(nullptr, kMeasCaption);
            if (!meas)
                return false;
            measShown = true;
            stage = 1;
            blobscreen::moveTo(meas, 0, 385);
            HWND list = GetDlgItem(meas, kFilterList);
            const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
            for (int row = 0; row < n; ++row)
                if (SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) == OPXBLB_M_AREA)
                    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
            SendMessage(meas, WM_COMMAND, MAKEWPARAM(kFilterList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            vttest::XwdPicture pic;
            if (run.shoot("measdlg", pic)
                && blobscreen::countNear(pic, blobscreen::screenRect(GetDlgItem(meas, kPicture)), 0xFFFFFF, 40, false)
                    < 100)
                run.fail("the measurement dialog shows no picture");
            // The range button opens the filter range dialog; a later
            // step finds it.
            PostMessage(meas, WM_COMMAND, MAKEWPARAM(kSetRange, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(meas, kSetRange)));
            return false;
        }
        HWND range = FindWindow(nullptr, (std::string(kRangeCaption) + " - 面積").c_str());
        if (!range || !IsWindowVisible(range))
            return false;
        rangeShown = true;
        blobscreen::moveTo(range, 530, 10);
        vttest::XwdPicture shot;
        if (run.shoot("rangedlg", shot)) {
            if (blobscreen::countColour(shot, blobscreen::screenRect(GetDlgItem(range, kHistogram)), 0xFF0000) < 20)
                run.fail("the histogram shows no bars of the in-range part in the range colour");
            if (blobscreen::countColour(shot, blobscreen::screenRect(run.view), 0xFF0000) < 50)
                run.fail("the image window shows no objects highlighted in the range colour");
        }
        PostMessage(range, WM_COMMAND, IDCANCEL, 0);
        PostMessage(meas, WM_COMMAND, IDOK, 0);
        return true;
    };
    SetTimer(nullptr, 0, 200, onTimer);
    DialogBoxParam(run.tool, MAKEINTRESOURCE(1040), run.frame, measProc, 1);
    if (!measShown)
        run.fail("the measurement dialog did not come up");
    if (!rangeShown)
        run.fail("the filter range dialog did not come up");
    return run.result();
}

TOOL_SCREEN_TEST(FilterRangeOnX11, TheMeasurementAndFilterRangeDialogsShowTheirPicturesHistogramAndObjects, showDialogs)

} // namespace rangescreen
