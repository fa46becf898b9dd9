// The colour segmentation tool's property sheet on a real X server (Xvfb
// with openbox): opened from the menu on a grey image (the histogram page
// alone) and then, with a colour image active, rebuilt with the histogram
// and colour cube pages; its File, New mask, Apply mask and Close buttons
// shown in one row below the pages and Cancel hidden.  On the grey image
// Pick from image armed and the pointer moved over the image window shows
// the square under it enlarged in the pick view, and a click there takes
// its levels into the class; on the colour image the colour cube page is
// chosen by its tab.  A click on File brings up the load/save dialog, which
// disables the sheet; Cancel closes it and a click on Close closes the
// sheet.  The screen is read back (xwd) at each step and kept under
// segsheet-screens/ in the build's bin folder (or VT_SCREENSHOT_DIR) for a
// person to look at.  Skipped without Xvfb, xwd, openbox or xdotool.
#include "tool_screen.h"

#include "appfw/dialog.h"
#include "model/toolevent.h"
#include "vtproto/segprop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace segsheetscreen {

using namespace toolscreen;

CORIMG grey()
{
    return greyImage(120, 90, [](int x, int y) { return (x + y) % 256; });
}

CORIMG colour()
{
    const CORIMG image = CorImgCreate(120, 90, IMC_RGB, 0);
    CORAREA area = image >= 0 ? CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr) : nullptr;
    if (!area)
        return image;
    for (int y = 0; y < 90; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 120; ++x) {
            row[x * 3] = uint8_t(x * 2);
            row[x * 3 + 1] = uint8_t(y * 2);
            row[x * 3 + 2] = 128;
        }
    }
    CorImgCloseArea(area);
    return image;
}

bool shownOnItsOwn(HWND sheet, int id)
{
    HWND b = GetDlgItem(sheet, id);
    return b && IsWindowVisible(b);
}

// The middle of the on-screen rectangle of `window`, in screen pixels.
POINT middleOf(HWND window)
{
    const RECT r = screenRect(window);
    return POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void moveThePointer(const std::string& display, POINT at)
{
    xdo(display, "mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
}

int sheetOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/segsheet-screens");
    if (const int code = run.openWith(&grey, "VTSEG32", SIZE {640, 480}))
        return code;
    const auto sheetWindow = run.lookUp<HWND(WINAPI*)()>("SegSheetWindowForTest");
    const auto info = run.lookUp<int(WINAPI*)(int)>("SegSheetInfoForTest");
    const auto loadSave = run.lookUp<HWND(WINAPI*)()>("SegLoadSaveWindowForTest");
    const auto getProp = run.lookUp<CSegProp*(WINAPI*)(CORIMG)>("CSegGetProp");
    if (!sheetWindow || !info || !loadSave || !getProp || !run.entry)
        return 6;
    if (run.entry(nullptr, run.frame, 0, 0, 0, 3, nullptr) != 1)
        run.fail("the tool did not open from its menu");
    vttest::settle(20);
    HWND sheet = sheetWindow();
    if (!sheet || !IsWindowVisible(sheet)) {
        run.fail("no sheet is shown");
        return run.result();
    }
    const auto currentPage = [&] { return HWND(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0)); };
    // Partly over the frame: a top-level window that lies wholly inside
    // the frame's rectangle stays black on this backend (the load/save
    // dialog too), which is the screen backend's fault, not the sheet's.
    moveTo(sheet, 420, 40);
    vttest::settle(20);
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vttest::settle(20);
    vttest::XwdPicture pic;
    run.shoot("histogram-grey", pic);
    if (info(0) != 1)
        run.fail("a grey image's sheet does not hold one page");
    if (info(5) != 0)
        run.fail("a stand-in page is shown in place of the histogram page");
    for (int id : {500, 501, 502, IDOK})
        if (!shownOnItsOwn(sheet, id))
            run.fail(("button " + std::to_string(id) + " is not shown").c_str());
    if (shownOnItsOwn(sheet, IDCANCEL))
        run.fail("Cancel is shown");
    // The four buttons in one row, left to right, below the tab control.
    const RECT tabs = screenRect(GetDlgItem(sheet, appfw::IDC_SHEET_TABS));
    RECT last {};
    for (int id : {500, 501, 502, IDOK}) {
        const RECT r = screenRect(GetDlgItem(sheet, id));
        if (r.top < tabs.bottom)
            run.fail("a button lies over the pages");
        if (last.right && (r.left < last.right || r.top != last.top))
            run.fail("the buttons are not in one row");
        last = r;
    }
    // The sheet is drawn: its face is light, its buttons hold text and the
    // histogram of the gradient is a curve of more than one colour.
    const RECT face = screenRect(sheet);
    if (countNear(pic, face, 0x000000, 40) > (face.right - face.left) * (face.bottom - face.top) / 2)
        run.fail("the sheet is not drawn (black)");
    if (darkPixels(pic, screenRect(GetDlgItem(sheet, 500))) < 20)
        run.fail("the File button shows no text");
    HWND page = currentPage();
    constexpr int kHistogramFrame = 1008;
    if (!page || !GetDlgItem(page, 1062)) {
        run.fail("the histogram page has no Pick from image button");
    } else {
        if (HWND plot = GetDlgItem(page, kHistogramFrame); plot && distinctColours(pic, screenRect(plot)) < 3)
            run.fail("the histogram area is blank");
        // Pick from image: the pointer over the image window shows the
        // square under it in the pick view; a click takes its levels.
        const CSegProp* prop = getProp(run.image);
        const float lowBefore = prop ? prop->classes[0].low[0] : -1;
        const float highBefore = prop ? prop->classes[0].high[0] : -1;
        clickControl(display, GetDlgItem(page, 1062));
        const POINT over = middleOf(run.view);
        moveThePointer(display, over);
        moveThePointer(display, POINT {over.x + 3, over.y + 2});
        vttest::settle(20);
        run.shoot("pick-square", pic);
        if (distinctColours(pic, screenRect(GetDlgItem(page, 1074))) < 4)
            run.fail("the pick view does not show the gradient under the square");
        xdo(display, "click 1");
        vttest::settle(20);
        run.shoot("picked", pic);
        prop = getProp(run.image);
        // The class was defined (0 to the automatic threshold): the pick
        // widens it over the levels under the square.
        if (!prop || (prop->classes[0].low[0] == lowBefore && prop->classes[0].high[0] == highBefore))
            run.fail("a click on the image with Pick armed leaves the range");
        else if (prop->classes[0].low[0] > lowBefore || prop->classes[0].high[0] < highBefore)
            run.fail("the pick narrowed the class instead of widening it");
        // The preview over the window: the class's levels in its colour.
        if (countNear(pic, clientOnScreen(run.view), 0xFF0000, 40) < 500)
            run.fail("the image window does not show the class in its colour");
    }

    // A colour image made active: two pages; the colour cube page chosen
    // by its tab.
    const CORIMG second = colour();
    OpenImageWindow(nullptr, second, nullptr, 0);
    vttest::settle(30);
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vttest::settle(20);
    run.shoot("histogram-colour", pic);
    if (info(0) != 2)
        run.fail("a colour image's sheet does not hold two pages");
    RECT tab {};
    const HWND tabControl = GetDlgItem(sheet, appfw::IDC_SHEET_TABS);
    if (tabControl && SendMessage(tabControl, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab))) {
        POINT at {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
        ClientToScreen(tabControl, &at);
        xdo(display, "mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
        vttest::settle(30);
    }
    run.shoot("colour-cube", pic);
    if (info(1) != 1)
        run.fail("a click on the second tab does not show the colour cube page");
    else if (HWND cube = currentPage(); !cube || !GetDlgItem(cube, 110))
        run.fail("the colour cube page has no sensitivity list");

    // File: the load/save dialog, the sheet disabled under it.
    clickControl(display, GetDlgItem(sheet, 500));
    vttest::settle(20);
    const HWND dialog = loadSave();
    if (!dialog || !IsWindowVisible(dialog)) {
        run.fail("a click on File shows no load/save dialog");
    } else {
        run.shoot("load-save-dialog", pic);
        if (IsWindowEnabled(sheet))
            run.fail("the sheet stays enabled under the load/save dialog");
        clickControl(display, GetDlgItem(dialog, IDCANCEL));
        vttest::settle(20);
        if (loadSave())
            run.fail("Cancel leaves the load/save dialog");
        if (!IsWindowEnabled(sheet))
            run.fail("the sheet stays disabled after the dialog");
    }
    clickControl(display, GetDlgItem(sheet, IDOK));
    vttest::settle(20);
    if (sheetWindow())
        run.fail("a click on Close leaves the sheet");
    run.shoot("closed", pic);
    BroadcastToolEvent(run.frame, 1, TE_APP_EXIT, 0, 0);
    return run.result();
}

TOOL_SCREEN_TEST(SegSheetOnX11, PagesPickFileAndClose, sheetOnScreen)

} // namespace segsheetscreen
