// The preview of the colour segmentation classes over a colour image on a
// real X server (Xvfb with openbox): an image of a red, a green and a blue
// band, one class holding the red band (class colour yellow), drawn in
// each of the eight modes over all classes.  After each mode the screen
// is read back (xwd) and kept under segpreview-screens/ in the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at, and the image's
// place in its window is counted: the red band in the mode's selected
// colour, the green and blue bands in its unselected colour (or their
// own).  Skipped without Xvfb, xwd or openbox.
#include "tool_screen.h"

#include "vtmcall32_commands.h"
#include "vtproto/segprop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace segpreviewscreen {

using namespace toolscreen;

constexpr int kWidth = 120, kHeight = 90;
constexpr uint32_t kRed = 0xDC1E1E, kGreen = 0x1EC81E, kBlue = 0x1E1EC8;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kYellow = 0xFFFF00;

CORIMG bands()
{
    const CORIMG image = CorImgCreate(kWidth, kHeight, IMC_RGB, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    for (int y = 0; y < kHeight; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t c = x < kWidth / 3 ? kRed : x < 2 * kWidth / 3 ? kGreen : kBlue;
            row[x * 3] = uint8_t(c >> 16);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c);
        }
    }
    CorImgCloseArea(area);
    return image;
}

int previewsOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/segpreview-screens");
    if (const int code = run.openWith(&bands, "VTSEG32", SIZE {420, 320}))
        return code;
    const auto update = run.lookUp<int (*)()>("SegUpdatePreviewForTest");
    const auto propOf = run.lookUp<CSegProp*(WINAPI*)(CORIMG)>("CSegGetProp");
    if (!update || !propOf)
        return 6;
    VtSegSetAttr(125, 0); // SEG_TABPAGE: the histogram page
    VtSegSetRange(0, 150, 255);
    VtSegSetRange(1, 0, 100);
    VtSegSetRange(2, 0, 100);
    CSegProp* prop = propOf(run.image);
    if (!prop)
        return 7;
    prop->classes[0].red = 255;
    prop->classes[0].green = 255;
    prop->classes[0].blue = 0;

    struct Mode {
        const char* name;
        int value;         // VtSegPreview's
        uint32_t selected; // the red band; 1: its own colour
        uint32_t other;    // the green band; 1: its own colour
    };
    const Mode modes[] = {
        {"ALL_W_B", 11, kWhite, kBlack},
        {"ALL_B_W", 12, kBlack, kWhite},
        {"ALL_C_B", 13, kYellow, kBlack},
        {"ALL_C_W", 14, kYellow, kWhite},
        {"ALL_C_T", 2, kYellow, 1},
        {"ALL_B_T", 15, kBlack, 1},
        {"ALL_T_B", 16, 1, kBlack},
        {"ALL_T_W", 3, 1, kWhite},
    };
    const RECT client = clientOnScreen(run.view);
    const RECT redBand {client.left, client.top, client.left + kWidth / 3, client.top + kHeight};
    const RECT greenBand {client.left + kWidth / 3, client.top, client.left + 2 * kWidth / 3, client.top + kHeight};
    const int band = (kWidth / 3) * kHeight;
    for (const Mode& m : modes) {
        if (VtSegPreview(m.value) != 0 || update() != 1) {
            run.fail("the preview could not be drawn");
            continue;
        }
        InvalidateRect(run.view, nullptr, TRUE);
        vttest::settle(10);
        vttest::XwdPicture pic;
        if (!run.shoot((std::string("preview-") + m.name).c_str(), pic))
            continue;
        const int selected = countNear(pic, redBand, m.selected == 1 ? kRed : m.selected, 12);
        const int other = countNear(pic, greenBand, m.other == 1 ? kGreen : m.other, 12);
        std::fprintf(
            stderr, "%s: red band %d of %d selected, green band %d of %d\n", m.name, selected, band, other, band);
        if (selected < band * 9 / 10)
            run.fail((std::string(m.name) + ": the red band is not in the selected colour").c_str());
        if (other < band * 9 / 10)
            run.fail((std::string(m.name) + ": the green band is not in the unselected colour").c_str());
    }
    // No preview: the image's own colours again.
    VtSegPreview(0);
    update();
    InvalidateRect(run.view, nullptr, TRUE);
    vttest::settle(10);
    vttest::XwdPicture pic;
    if (run.shoot("preview-none", pic) && countNear(pic, redBand, kRed, 12) < band * 9 / 10)
        run.fail("without a preview the image does not show its own colours");
    return run.result();
}

TOOL_SCREEN_TEST(SegPreviewOnX11, EveryModeOverAColourImage, previewsOnScreen)

} // namespace segpreviewscreen
