// The lens manager and its apply dialog on a real X server (the display
// named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager: the manager opened from its menu item over a three-frame image
// with a folder of three lenses, then its apply dialog, each read back with
// xwd and kept as lens-screens/lens-manager.png and lens-apply.png under
// the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at:
// texts drawn, controls inside the dialog and apart, the lens, its values
// and the immersion shown.  Skipped when Xvfb, xwd, xwininfo or openbox is
// not installed.
#include "tool_screen.h"

#include "ksedit.h"
#include "vtutil/dyes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lensscreen {

using namespace toolscreen;

CORIMG threeFrames()
{
    const CORIMG image = CorImgCreateEx(200, 150, 3, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(200);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x)
            row[static_cast<size_t>(x)] = static_cast<BYTE>((x + y) % 64 < 32 ? 60 + x / 2 : 200);
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

std::string text(HWND dialog, int id)
{
    char t[256] = {};
    GetDlgItemText(dialog, id, t, sizeof t);
    return t;
}

int showManager(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/lens-screens");
    if (const int code = run.openWith(&threeFrames, "VtLens32"))
        return code;
    if (!run.entry)
        return 5;
    const std::string folder = "/tmp/lens-screen-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
    const char* lenses[][4] = {{"Plan Apo 60x Oil", "60.000000", "1.400000", "1.515000"},
        {"Fluar 20x", "20.000000", "0.750000", "1.000000"}, {"Water 40x", "40.000000", "1.150000", "1.333000"}};
    for (const auto& l : lenses)
        std::ofstream(folder + l[0] + ".vtl")
            << "[LensDefinition]\r\nMagnification=" << l[1] << "\r\nNumericAperture=" << l[2]
            << "\r\nRefractiveIndex=" << l[3] << "\r\n";
    SetLensPath(run.frame, folder.c_str());

    bool applied = false;
    pending = {"Lens Manager", [&](HWND dialog) {
                   moveTo(dialog, 430, 10);
                   SendMessage(GetDlgItem(dialog, 1000), CB_SETCURSEL, 2, 0);
                   SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1000)));
                   vttest::settle(8);
                   vttest::XwdPicture pic;
                   if (run.shoot("lens-manager", pic)) {
                       checkLayout(run, dialog, pic);
                       if (text(dialog, 1000) != "Water 40x")
                           run.fail("the lens list does not show the lens chosen");
                       if (text(dialog, 1004) != "Water")
                           run.fail("the immersion list does not show water for 1.333");
                       double m = 0;
                       SendMessage(GetDlgItem(dialog, 1005), KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&m));
                       if (m != 40.0)
                           run.fail("the magnification edit does not show 40");
                       if (darkPixels(pic, screenRect(GetDlgItem(dialog, 1005))) < 40)
                           run.fail("the magnification edit shows no digits");
                   }
                   // The apply dialog, looked at and cancelled from inside its own loop.
                   pending = {"Apply Lens", [&](HWND apply) {
                                  applied = true;
                                  moveTo(apply, 430, 260);
                                  vttest::settle(8);
                                  vttest::XwdPicture shot;
                                  if (run.shoot("lens-apply", shot)) {
                                      checkLayout(run, apply, shot);
                                      if (SendMessage(GetDlgItem(apply, 1020), CB_GETCOUNT, 0, 0) != 2)
                                          run.fail("the frame list does not offer all frames and the active frame");
                                  }
                                  SendMessage(apply, WM_COMMAND, IDCANCEL, 0);
                              }};
                   SetTimer(nullptr, 0, 100, onDialogUp);
                   SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1015)));
                   SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    if (run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        run.fail("the menu entry did not show the manager");
    if (!applied)
        run.fail("the apply dialog did not come up");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run.result();
}

TOOL_SCREEN_TEST(LensManagerOnX11, ManagerAndApplyDialog, showManager)

} // namespace lensscreen
