// The live preview on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// a page holding the preview box (control 1099, 160 x 120), painted as the
// sheet's pages paint it, over a 300 x 200 grey image of stripes, then
// over a 60 x 40 image (the box shrunk and centred).  Kept as
// flt-screens/preview-large.png and preview-small.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at.  The box must show
// the sample's stripes inside its frame; the small image's box lies in the
// middle of the first one.  Skipped when Xvfb, xwd, xwininfo or openbox is
// not installed.
#include "flt_screen_fixture.h"

#include <gtest/gtest.h>

#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace previewscreen {

constexpr int kBox = 1099;

const VtDlgItem kPageItems[] = {
    {-1, "STATIC", "ﾌﾟﾚﾋﾞｭｰ", WS_VISIBLE | SS_LEFT, 0, 8, 6, 80, 10},
    {kBox, "STATIC", "", WS_VISIBLE, 0, 8, 20, 107, 80},
};
const VtDlgTemplate kPageTemplate = {nullptr, 0, "ﾌﾟﾚﾋﾞｭｰのﾍﾟｰｼﾞ", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 124, 108,
    kPageItems, 2, "MS Sans Serif", 8};

fltscreen::ToolScreen* g_run = nullptr;

INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_PAINT && g_run) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(page, &ps);
        if (flt::FilterToolState* s = g_run->state())
            g_run->e->paintPreview(page, dc, *s);
        EndPaint(page, &ps);
        return TRUE;
    }
    return FALSE;
}

CORIMG stripes()
{
    return fltscreen::greyImage(300, 200, [](int x, int y) { return ((x / 8) % 2) ? 230 : 30 + y / 2; });
}

int showPreview(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    if (const int code = run.open(&stripes))
        return code;
    g_run = &run;
    HWND page = nullptr;
    flt::FilterToolState* s = nullptr;
    if (const int code = run.openPage(kPageTemplate, &pageProc, page, s))
        return code;
    s->current.filterId = flt::kLoPass;
    run.e->resetPreview(page, *s, true);
    InvalidateRect(page, nullptr, TRUE);
    vttest::settle(8);
    vttest::XwdPicture pic;
    RECT box = s->previewBox;
    const auto onScreen = [&](RECT r) {
        POINT a {r.left, r.top}, b {r.right, r.bottom};
        ClientToScreen(page, &a);
        ClientToScreen(page, &b);
        return RECT {a.x, a.y, b.x, b.y};
    };
    if (run.shoot("preview-large", pic)) {
        const RECT r = onScreen(box);
        if (fltscreen::distinctColours(pic, r) < 4)
            run.fail("the large image's preview shows no sample");
    }

    // A smaller image: the box shrinks to 60 x 40 in the middle of the first one.
    const CORIMG small = fltscreen::greyImage(60, 40, [](int x, int) { return x < 30 ? 250 : 10; });
    if (!OpenImageWindow(nullptr, small, nullptr, 0))
        return 8;
    run.e->resetPreview(page, *s, true);
    InvalidateRect(page, nullptr, TRUE);
    vttest::settle(8);
    if (run.shoot("preview-small", pic)) {
        const RECT first = onScreen(box);
        const int cx = (first.left + first.right) / 2, cy = (first.top + first.bottom) / 2;
        // Left half bright, right half dark, around the centre of the first box.
        const uint32_t left = fltscreen::pixelAt(pic, cx - 10, cy), right = fltscreen::pixelAt(pic, cx + 10, cy);
        if ((left & 0xFF) < 200 || (right & 0xFF) > 60)
            run.fail("the small image's preview is not centred in the box");
        // Outside the shrunk box (left of it inside the first one) no sample.
        // Between the first rectangle's edge and the shrunk box: one colour,
        // the background the preview fills in (no earlier sample).
        const uint32_t page = fltscreen::pixelAt(pic, first.left + 1, cy);
        for (int x = first.left + 1; x < first.left + 40; ++x)
            if (fltscreen::pixelAt(pic, x, cy) != page) {
                run.fail("the shrunk box leaves an earlier sample outside itself");
                break;
            }
    }
    run.e->freePreview(*s);
    DestroyWindow(page);
    g_run = nullptr;
    return run.result();
}

class PreviewOnX11 : public vttest::ManagedScreenTest { };

TEST_F(PreviewOnX11, TheBoxShowsTheSampleAndShrinksForASmallImage)
{
    runInOwnProcess(showPreview);
}

} // namespace previewscreen
