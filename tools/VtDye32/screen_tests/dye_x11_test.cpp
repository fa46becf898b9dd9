// The dye manager and its apply dialog on a real X server (the display
// named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager: the manager opened from its menu over a three-frame grey ramp
// with the dye Amber chosen (its colour in the swatch, the spectrum above
// the slider), the apply dialog over it, and the image tinted after OK.
// Read back with xwd and kept as dye-screens/dye-manager.png,
// dye-apply.png and dye-tinted.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped when Xvfb, xwd,
// xwininfo or openbox is not installed.
#include "dyeids.h"
#include "tool_screen.h"

#include "vtutil/dyes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace dyescreen {

using namespace toolscreen;

CORIMG rampFrames()
{
    const CORIMG image = CorImgCreateEx(240, 180, 3, IMC_GRAY, 0);
    for (int f = 0; f < 3 && image >= 0; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        if (!area)
            break;
        for (int y = 0; y < 180; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < 240; ++x)
                row[x] = static_cast<BYTE>(x + (y / 30 % 2) * 15);
        }
        CorImgCloseArea(area);
    }
    return image;
}

void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

int showManager(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/dye-screens");
    if (const int code = run.openWith(&rampFrames, "VtDye32", {440, 300}))
        return code;
    if (!run.entry)
        return 5;
    char pattern[] = "/tmp/vtdye-screen-XXXXXX";
    const std::string folder = std::string(mkdtemp(pattern)) + "/";
    std::ofstream(folder + "Amber.vtd") << "[Definition]\nWavelength=610\nExcitationWavelength=580\nRed=255\nGreen="
                                           "160\nBlue=0\n";
    std::ofstream(folder + "T520.vtd") << "[Definition]\nWavelength=520\nExcitationWavelength=488\n";
    std::ofstream(folder + "Cy5.vtd") << "[Definition]\nWavelength=670\nExcitationWavelength=649\n";
    SetDyePath(run.frame, folder.c_str());
    const RECT imageArea = clientOnScreen(run.view);

    bool managerShown = false, applyShown = false;
    pending = {
        dye::kManagerCaption, [&](HWND dialog) {
            managerShown = true;
            moveTo(dialog, 450, 10);
            HWND list = GetDlgItem(dialog, dye::kNameList);
            SendMessage(list, CB_SETCURSEL,
                static_cast<WPARAM>(
                    SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Amber"))),
                0);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(dye::kNameList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            vttest::settle(8);
            vttest::XwdPicture pic;
            if (run.shoot("dye-manager", pic)) {
                checkLayout(run, dialog, pic);
                RECT swatch = screenRect(GetDlgItem(dialog, dye::kSwatch));
                InflateRect(&swatch, -3, -3);
                if (countColour(pic, swatch, 0xFFA000)
                    < (swatch.right - swatch.left) * (swatch.bottom - swatch.top) / 2)
                    run.fail("the swatch does not show Amber's colour");
                if (distinctColours(pic, screenRect(GetDlgItem(dialog, dye::kSpectrum))) < 100)
                    run.fail("the spectrum picture is not drawn");
            }
            pending = {dye::kApplyCaption, [&](HWND apply) {
                           applyShown = true;
                           moveTo(apply, 470, 200);
                           vttest::settle(8);
                           vttest::XwdPicture shown;
                           if (run.shoot("dye-apply", shown))
                               checkLayout(run, apply, shown);
                           CheckDlgButton(apply, dye::kTintBox, BST_CHECKED);
                           press(apply, IDOK);
                       }};
            SetTimer(nullptr, 0, 100, onDialogUp);
            press(dialog, dye::kApplyButton);
            vttest::settle(8);
            vttest::XwdPicture tinted;
            if (run.shoot("dye-tinted", tinted)) {
                // The ramp now runs from black to amber: its bright end
                // has red well above blue.
                RECT bright {imageArea.left + (imageArea.right - imageArea.left) * 3 / 4, imageArea.top + 10,
                    imageArea.right - 4, imageArea.top + 40};
                if (countNear(tinted, bright, 0xC07800, 60) < 100)
                    run.fail("the image is not tinted in Amber");
            }
            press(dialog, IDCANCEL);
        }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr);
    if (!managerShown)
        run.fail("the manager did not come up");
    if (!applyShown)
        run.fail("the apply dialog did not come up");
    std::system(("rm -rf '" + folder + "'").c_str());
    return run.result();
}

TOOL_SCREEN_TEST(DyeManagerOnX11, ManagerApplyDialogAndTint, showManager)

} // namespace dyescreen
