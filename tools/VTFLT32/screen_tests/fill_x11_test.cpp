// The fill dialog on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened as its menu item opens it over a colour image, with a red
// foreground and a blue background paint colour, read back with xwd and
// kept as flt-screens/fill-dialog.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  The dialog must show its
// texts, keep its controls inside itself, and its four swatches must show
// white, black, red and blue.  Skipped when Xvfb, xwd, xwininfo or openbox
// is not installed.
#include "flt_screen_fixture.h"

#include "fillhook.h"
#include "ui/spinclass.h"

#include <gtest/gtest.h>

#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace fillscreen {

CORIMG colourImage()
{
    const CORIMG image = CorImgCreateEx(120, 90, 1, IMC_RGB, 0);
    if (image < 0)
        return image;
    if (CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr)) {
        for (int y = 0; y < 90; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < 120; ++x) {
                row[3 * x] = static_cast<BYTE>(x * 2);
                row[3 * x + 1] = static_cast<BYTE>(y * 2);
                row[3 * x + 2] = 90;
            }
        }
        CorImgCloseArea(area);
    }
    return image;
}

int showDialog(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    LoadNIMBRASpin();
    if (const int code = run.open(&colourImage))
        return code;
    auto table = run.lookUp<const flt::FillTestEntries* (*)()>("FltFillTestEntries");
    if (!table)
        return 5;
    flt::PaintColour red {255, 0, 0, 1, 76, 0};
    flt::PaintColour blue {0, 0, 255, 2, 29, 0};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_SET_FG_PAINT, reinterpret_cast<LPARAM>(&red));
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_SET_BG_PAINT, reinterpret_cast<LPARAM>(&blue));
    run.entry(nullptr, run.frame, 0, 0, 0, 1, nullptr);
    vttest::settle(8);
    flt::FillToolState* s = table()->findState(run.frame);
    const HWND dialog = s ? s->dialog : nullptr;
    if (!run.place(dialog, 440, 20))
        return run.result();
    InvalidateRect(dialog, nullptr, TRUE);
    vttest::settle(8);
    vttest::XwdPicture pic;
    if (run.shoot("fill-dialog", pic)) {
        fltscreen::checkLayout(run, dialog, pic, {&fltscreen::isGroupBox});
        struct Swatch {
            int id;
            uint32_t colour;
            const char* failure;
        };
        const Swatch swatches[] = {
            {712, 0xFFFFFF, "the white swatch is not white"},
            {713, 0x000000, "the black swatch is not black"},
            {710, 0xFF0000, "the foreground swatch is not red"},
            {711, 0x0000FF, "the background swatch is not blue"},
        };
        for (const Swatch& w : swatches) {
            RECT inner = fltscreen::screenRect(GetDlgItem(dialog, w.id));
            InflateRect(&inner, -4, -4);
            const int area = int((inner.right - inner.left) * (inner.bottom - inner.top));
            if (area <= 0 || fltscreen::countColour(pic, inner, w.colour) < area * 3 / 4)
                run.fail(w.failure);
        }
    }
    run.closeDialog(dialog);
    return run.result();
}

class FillDialogOnX11 : public vttest::ManagedScreenTest { };

TEST_F(FillDialogOnX11, TheDialogShowsItsSwatchesInTheirColours)
{
    runInOwnProcess(showDialog);
}

} // namespace fillscreen
