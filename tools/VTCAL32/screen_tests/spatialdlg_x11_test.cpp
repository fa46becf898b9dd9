// The spatial calibration dialog on a real X server (Xvfb with openbox):
// opened from the menu beside the main frame, a calibration made with New,
// 0.5 units per pixel typed into X with the keyboard and the aspect 2, then
// the pixels-per-unit radio button clicked with the mouse: the fields show
// 2 and 1, and the calibration is what it was.  Pictures of the dialog in
// both display modes are kept under cal-screens/ in the build's bin folder
// (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb,
// xwd, openbox or xdotool.
#include "tool_screen.h"

#include "model/record.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace calscreen::spatial {

using namespace toolscreen;

namespace {

constexpr const char* kCaption = "空間較正";
constexpr int kNew = 1000, kScaleX = 1005, kScaleY = 1006, kAspect = 1008, kPixelsPerUnit = 1017, kUnitsPerPixel = 1018,
              kReferenceOnly = 1023;
constexpr UINT kGetValue = 1029;

CORIMG plainImage()
{
    return greyImage(160, 120, [](int x, int y) { return 40 + (x + 2 * y) / 3; });
}

double fieldValue(HWND dialog, int id)
{
    double v = 0;
    SendDlgItemMessage(dialog, id, kGetValue, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

double pixelsPerUnit(int axis)
{
    LONG h = 0;
    VtSCalGetLong(0, 11, &h);
    double v = 0;
    OpxCalSpatialAttr(vtHandleFromId<OPXCAL>(static_cast<uint32_t>(h)), OPXCAL_SP_PIXELS_PER_UNIT, axis, 0, &v);
    return v;
}

} // namespace

int spatialOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/cal-screens");
    if (const int code = run.openWith(&plainImage, "VTCAL32", SIZE {420, 320}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, -1, nullptr) != 0)
        return 6;
    VtSCalDestroyEx(-3);
    SetRecordingFlag(1);
    ResetStatementBuffer();
    // Measure > Calibration > Spatial.
    run.entry(run.tool, run.frame, 0, 0, 0, 0, nullptr);
    vttest::settle(8);
    const HWND found = shownWindow(kCaption);
    if (!found)
        return 7;
    // Beside the frame, wholly outside it.
    moveTo(found, 440, 10);
    vttest::settle(8);
    if (IsDlgButtonChecked(found, kReferenceOnly))
        clickControl(display, GetDlgItem(found, kReferenceOnly));
    if (IsDlgButtonChecked(found, kPixelsPerUnit))
        clickControl(display, GetDlgItem(found, kUnitsPerPixel));
    clickControl(display, GetDlgItem(found, kNew));
    vttest::settle(8);
    typeInto(display, found, kScaleX, "0.5");
    typeInto(display, found, kAspect, "2");
    vttest::settle(8);
    if (std::fabs(pixelsPerUnit(0) - 2.0) > 1e-12 || std::fabs(pixelsPerUnit(1) - 1.0) > 1e-12)
        run.fail("the typed scale and aspect did not reach the calibration");
    if (std::fabs(fieldValue(found, kScaleY) - 1.0) > 1e-12)
        run.fail("the aspect did not set Y to 1 unit per pixel");
    vttest::XwdPicture upp;
    if (run.shoot("spatial-units-per-pixel", upp))
        checkLayout(run, found, upp, LayoutRules {[](HWND w) { return isGroupBox(w); }});

    clickControl(display, GetDlgItem(found, kPixelsPerUnit));
    vttest::settle(8);
    if (!IsDlgButtonChecked(found, kPixelsPerUnit))
        run.fail("the click did not choose pixels per unit");
    if (std::fabs(fieldValue(found, kScaleX) - 2.0) > 1e-9 || std::fabs(fieldValue(found, kScaleY) - 1.0) > 1e-9)
        run.fail("pixels per unit do not show the reciprocals (2 and 1)");
    if (std::fabs(pixelsPerUnit(0) - 2.0) > 1e-12 || std::fabs(pixelsPerUnit(1) - 1.0) > 1e-12)
        run.fail("the display mode changed the calibration");
    vttest::XwdPicture ppu;
    if (run.shoot("spatial-pixels-per-unit", ppu)) {
        checkLayout(run, found, ppu, LayoutRules {[](HWND w) { return isGroupBox(w); }});
        if (differingPixels(upp, ppu, screenRect(found)) < 50)
            run.fail("the dialog looks the same in both display modes");
    }
    // Back to the first mode, which the dialog keeps as it closes.
    clickControl(display, GetDlgItem(found, kUnitsPerPixel));
    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s\n", recorded.c_str());
    if (recorded.find("VtSCalSetSng(SCAL_CURRENT_CAL, SCAL_SCALE_X, 2.000000)") == std::string::npos
        || recorded.find("VtSCalSetAspect(2.000000)") == std::string::npos)
        run.fail("the typed values are not recorded");
    VtSCalDestroyEx(-3);
    return run.result();
}

TOOL_SCREEN_TEST(SpatialDialogOnX11, BothDisplayModesShownAndPictured, spatialOnScreen)

} // namespace calscreen::spatial
