// The filter sheet on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager,
// over the program's frame and an image window: Gaussian chosen on the
// Enhance page, its size changed (the preview box must change), Apply (the
// image changes) and Undo (it is back); then each page shown with its
// options and preview.  The screen is read back with xwd and kept as
// flt-screens/sheet-*.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped when Xvfb, xwd,
// xwininfo or openbox is not installed.
#include "flt_screen_fixture.h"

#include "appfw/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace sheetscreen {

// Squares and fine stripes: smoothing of any size changes what the
// preview shows, and a larger size changes it more.
CORIMG screenImage()
{
    return fltscreen::greyImage(160, 120, [](int x, int y) {
        if ((x / 20 + y / 20) % 2)
            return (x % 4 < 2) ? 230 : 120;
        return (y % 3 == 0) ? 20 : 90;
    });
}

std::vector<double> pixelsOf(CORIMG image)
{
    std::vector<double> out;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return out;
    for (int y = 0; y < 120; ++y) {
        const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; row && x < 160; ++x)
            out.push_back(row[x]);
    }
    CorImgCloseArea(area);
    return out;
}

HWND currentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
}

int showSheet(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    if (const int code = run.open(&screenImage))
        return code;
    HWND sheet = run.openSheet();
    if (!sheet)
        return 6;
    fltscreen::moveTo(sheet, 430, 0);
    flt::FilterToolState* s = run.state();
    if (!s)
        return 7;
    SendMessage(sheet, appfw::PSM_SETCURSEL, flt::kPageEnhance, 0);
    HWND page = currentPage(sheet);
    if (!page)
        return 8;

    // Gaussian chosen with a click on its radio button.
    CheckDlgButton(page, flt::kGauss, BST_CHECKED);
    SendMessage(
        page, WM_COMMAND, MAKEWPARAM(flt::kGauss, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, flt::kGauss)));
    if (s->current.filterId != flt::kGauss)
        run.fail("the click did not choose the Gaussian");
    const flt::TestEntries* e = run.e;
    const RECT box = fltscreen::screenRect(GetDlgItem(page, flt::kPreviewBox));
    const auto renderWithSize = [&](int size) {
        s->current.sizeX = s->current.sizeY = size;
        // The option dialog made again shows the new size.
        s->optionTemplate = -1;
        e->showOptions(s->current, page, *s);
        e->renderPreview(page, s->current, *s);
        InvalidateRect(page, nullptr, TRUE);
        UpdateWindow(page);
    };
    renderWithSize(3);
    vttest::XwdPicture small, large;
    if (run.shoot("sheet-gauss-3", small)) {
        if (fltscreen::distinctColours(small, box) < 3)
            run.fail("the preview box shows no picture");
    }
    renderWithSize(9);
    if (run.shoot("sheet-gauss-9", large)) {
        if (fltscreen::differingPixels(small, large, box) < 50)
            run.fail("a larger Gaussian did not change the preview");
    }

    // Apply changes the image, Undo takes it back.
    const std::vector<double> before = pixelsOf(run.image);
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(flt::kApplyButton, BN_CLICKED), 0);
    vttest::XwdPicture applied;
    run.shoot("sheet-applied", applied);
    if (pixelsOf(run.image) == before)
        run.fail("Apply did not change the image");
    if (!IsWindowEnabled(GetDlgItem(sheet, flt::kUndoButton)))
        run.fail("Undo is not offered after Apply");
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(flt::kUndoButton, BN_CLICKED), 0);
    vttest::XwdPicture undone;
    run.shoot("sheet-undone", undone);
    if (pixelsOf(run.image) != before)
        run.fail("Undo did not bring the image back");

    // Every page with its options and preview.
    const struct {
        int index;
        const char* name;
    } pages[] = {
        {flt::kPageEnhance, "sheet-enhance"},
        {flt::kPageEdge, "sheet-edge"},
        {flt::kPageMorph, "sheet-morph"},
        {flt::kPageKernels, "sheet-kernels"},
        {flt::kPageSpecial, "sheet-special"},
    };
    for (const auto& p : pages) {
        SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(p.index), 0);
        HWND shown = currentPage(sheet);
        if (!shown || shown != s->pages[p.index]) {
            run.fail("a page did not come up");
            continue;
        }
        vttest::XwdPicture pic;
        if (run.shoot(p.name, pic)) {
            RECT r = fltscreen::screenRect(shown);
            if (fltscreen::darkPixels(pic, r) < 200)
                run.fail("a page shows no text");
        }
    }
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (IsWindow(sheet))
        run.fail("Close left the sheet open");
    return run.result();
}

class FilterSheetOnX11 : public vttest::ManagedScreenTest { };

TEST_F(FilterSheetOnX11, PagesPreviewApplyAndUndo)
{
    runInOwnProcess(showSheet);
}

} // namespace sheetscreen
