// The colour segmentation tool's property sheet on a real X server (Xvfb
// with openbox): opened from the menu on a grey image (one page) and then,
// with a colour image active, rebuilt with two; its File, New mask, Apply
// mask and Close buttons shown in one row below the pages and Cancel
// hidden; a click on File brings up the load/save dialog, which disables
// the sheet; Cancel closes it and a click on Close closes the sheet.  The
// screen is read back (xwd) at each step and kept under
// segsheet-screens/ in the build's bin folder (or VT_SCREENSHOT_DIR) for a
// person to look at.  Where the tool's own pages are not built, blank
// pages stand in for them.  Skipped without Xvfb, xwd, openbox or xdotool.
#include "tool_screen.h"

#include "appfw/dialog.h"
#include "model/toolevent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace segsheetscreen {

using namespace toolscreen;

const VtDlgItem kBlankItems[] = {{-1, "STATIC", "stand-in page", WS_VISIBLE | SS_LEFT, 0, 8, 8, 100, 10}};
const VtDlgTemplate kBlankPage
    = {nullptr, 0, "page", WS_CHILD | DS_CONTROL, 0, 0, 200, 150, kBlankItems, 1, "MS Sans Serif", 8};

appfw::PropertyPage* makeStandIn(int kind)
{
    auto* page = new appfw::PropertyPage(&kBlankPage);
    page->setCaption(kind == 0 ? "ﾋｽﾄｸﾞﾗﾑ" : "ｶﾗｰｷｭｰﾌﾞ");
    return page;
}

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

int sheetOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/segsheet-screens");
    if (const int code = run.openWith(&grey, "VTSEG32", SIZE {640, 480}))
        return code;
    const auto standIn = run.lookUp<int(WINAPI*)(appfw::PropertyPage * (*)(int))>("SegSheetStandInPagesForTest");
    const auto sheetWindow = run.lookUp<HWND(WINAPI*)()>("SegSheetWindowForTest");
    const auto info = run.lookUp<int(WINAPI*)(int)>("SegSheetInfoForTest");
    const auto loadSave = run.lookUp<HWND(WINAPI*)()>("SegLoadSaveWindowForTest");
    if (!standIn || !sheetWindow || !info || !loadSave || !run.entry)
        return 6;
    standIn(&makeStandIn);
    if (run.entry(nullptr, run.frame, 0, 0, 0, 3, nullptr) != 1)
        run.fail("the tool did not open from its menu");
    vttest::settle(20);
    HWND sheet = sheetWindow();
    if (!sheet || !IsWindowVisible(sheet)) {
        run.fail("no sheet is shown");
        return run.result();
    }
    // Partly over the frame: a top-level window that lies wholly inside
    // the frame's rectangle stays black on this backend (the load/save
    // dialog too), which is the screen backend's fault, not the sheet's.
    moveTo(sheet, 500, 40);
    vttest::settle(20);
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    vttest::settle(20);
    vttest::XwdPicture pic;
    run.shoot("sheet-grey", pic);
    if (info(0) != 1)
        run.fail("a grey image's sheet does not hold one page");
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
    // The sheet is drawn: its face is light, and its tab and buttons hold text.
    const RECT face = screenRect(sheet);
    if (countNear(pic, face, 0x000000, 40) > (face.right - face.left) * (face.bottom - face.top) / 2)
        run.fail("the sheet is not drawn (black)");
    if (darkPixels(pic, screenRect(GetDlgItem(sheet, 500))) < 20)
        run.fail("the File button shows no text");

    // A colour image made active: two pages.
    const CORIMG second = colour();
    OpenImageWindow(nullptr, second, nullptr, 0);
    vttest::settle(20);
    run.shoot("sheet-colour", pic);
    if (info(0) != 2)
        run.fail("a colour image's sheet does not hold two pages");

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
    standIn(nullptr);
    return run.result();
}

TOOL_SCREEN_TEST(SegSheetOnX11, OpenOnGreyAndColourFileAndClose, sheetOnScreen)

} // namespace segsheetscreen
