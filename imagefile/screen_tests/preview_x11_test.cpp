// The preview and crop dialog on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// a 1200 x 900 TIFF of rings over a ramp, scaled into the preview box with
// a typed crop and its handles.  The screen is read back with xwd and kept
// as preview-crop.png under file-screens/ of the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at; the box must show the
// picture, the crop's corners their black handles, and OK must leave the
// crop for the load.  Skipped when Xvfb, xwd, xwininfo or openbox is not
// installed.
#include "tool_screen.h"

#include "vtfile32.h"
#include "vtfile32_load.h"
#include "stdformat.h"

#include "frame_sets.h"

#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

VT_EXPORT LONG InspectSelectedFile(HWND dialog, LPCSTR path, WORD formatIndex);

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace previewscreen {

constexpr int kW = 1200, kH = 900;

bool writeRings(const std::string& path)
{
    return frame_sets::writeGreyTiff(
        path, kW, kH, 8,
        [](int x, int y) {
            const double r = std::hypot(x - kW / 2.0, y - kH / 2.0);
            return static_cast<uint8_t>(std::clamp(60 + x * 120 / kW + 70 * std::sin(r / 18.0), 0.0, 255.0));
        },
        16);
}

CORIMG plain()
{
    return toolscreen::greyImage(64, 64, [](int, int) { return 200; });
}

void setField(HWND dialog, int id, const char* text)
{
    HWND edit = GetDlgItem(dialog, id);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_SETFOCUS), reinterpret_cast<LPARAM>(edit));
    SetDlgItemText(dialog, id, text);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
}

int showPreview(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, toolscreen::binFolder() + "/file-screens");
    if (const int code = run.openWith(&plain, "VTFILE32"))
        return code;
    InitializeStdFile(run.frame);
    char folder[] = "/tmp/vtpreview-XXXXXX";
    if (!mkdtemp(folder))
        return 7;
    const std::string path = std::string(folder) + "/rings.tif";
    if (!writeRings(path))
        return 8;
    const std::string caption = "Preview - " + path;
    bool shown = false;
    toolscreen::pending = {caption.c_str(), [&](HWND dialog) {
                               shown = true;
                               toolscreen::moveTo(dialog, 40, 40);
                               // Left 300, right 899, top 150, bottom 749.
                               setField(dialog, 311, "300");
                               setField(dialog, 312, "899");
                               setField(dialog, 313, "150");
                               setField(dialog, 314, "749");
                               InvalidateRect(dialog, nullptr, TRUE);
                               vttest::settle(10);
                               vttest::XwdPicture pic;
                               if (run.shoot("preview-crop", pic)) {
                                   RECT box = toolscreen::screenRect(GetDlgItem(dialog, 350));
                                   InflateRect(&box, -1, -1);
                                   if (toolscreen::distinctColours(pic, box) < 40)
                                       run.fail("the preview box does not show the picture");
                                   // 355 x 266 for 1200 x 900: the crop starts at
                                   // 300 x 355 / 1200 = 89 and 150 x 266 / 900 = 44.
                                   const int x = box.left + 89, y = box.top + 44;
                                   if ((toolscreen::pixelAt(pic, x, y) & 0xFFFFFF) != 0)
                                       run.fail("no black handle at the crop's top-left corner");
                                   if (toolscreen::darkPixels(pic, toolscreen::screenRect(dialog)) < 300)
                                       run.fail("the dialog shows no texts");
                               }
                               SendMessage(dialog, WM_COMMAND, IDOK, 0);
                           }};
    SetTimer(nullptr, 0, 100, toolscreen::onDialogUp);
    const LONG result
        = InspectSelectedFile(run.frame, path.c_str(), static_cast<WORD>(StdFileFormatIndexFromExt("tif")));
    if (!shown)
        run.fail("the preview dialog did not come up");
    if (result != 0 || StdFileLoadSelection()->PreviewCrop != 1)
        run.fail("OK did not leave the crop");
    unlink(path.c_str());
    rmdir(folder);
    return run.result();
}

// A file of one of the library's own readers in the same box: `make`
// writes it at the path it is given; its information gives the size and
// its reader draws it (a picture of many shades).
int showOwnFormatPreview(const std::string& display, const std::string& name, const char* extension,
    const std::function<std::string(const std::string& folder, const std::string& path)>& make)
{
    toolscreen::ToolScreenBase run(display, toolscreen::binFolder() + "/file-screens");
    if (const int code = run.openWith(&plain, "VTFILE32"))
        return code;
    InitializeStdFile(run.frame);
    char folder[] = "/tmp/vtpreview-XXXXXX";
    if (!mkdtemp(folder))
        return 7;
    const std::string path = std::string(folder) + "/" + name + "." + extension;
    if (std::system(make(folder, path).c_str()) != 0)
        return 8;
    const std::string caption = "Preview - " + path;
    const std::string shot = std::string("preview-") + extension;
    bool shown = false;
    toolscreen::pending
        = {caption.c_str(), [&](HWND dialog) {
               shown = true;
               toolscreen::moveTo(dialog, 40, 40);
               InvalidateRect(dialog, nullptr, TRUE);
               vttest::settle(10);
               vttest::XwdPicture pic;
               if (run.shoot(shot.c_str(), pic)) {
                   RECT box = toolscreen::screenRect(GetDlgItem(dialog, 350));
                   InflateRect(&box, -1, -1);
                   if (toolscreen::distinctColours(pic, box) < 40)
                       run.fail((std::string("the preview box does not show the ") + extension + " picture").c_str());
               }
               SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
           }};
    SetTimer(nullptr, 0, 100, toolscreen::onDialogUp);
    InspectSelectedFile(run.frame, path.c_str(), static_cast<WORD>(StdFileFormatIndexFromExt(extension)));
    if (!shown)
        run.fail("the preview dialog did not come up");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run.result();
}

// A 16-bit FITS file of rings, written by astropy.
int showFitsPreview(const std::string& display)
{
    return showOwnFormatPreview(display, "rings", "fits", [](const std::string&, const std::string& path) {
        return "/usr/bin/python3 -c \"import numpy as n; from astropy.io import fits; "
               "y, x = n.mgrid[0:900, 0:1200]; r = n.hypot(x - 600, y - 450); "
               "fits.PrimaryHDU((15000 + x * 30 + 12000 * n.sin(r / 18)).astype(n.uint16))"
               ".writeto('"
            + path + "')\"";
    });
}

// A DigitalMicrograph file of noise, made by the DM3 tests' generator.
int showDm3Preview(const std::string& display)
{
    return showOwnFormatPreview(display, "lattice", "dm3", [](const std::string& folder, const std::string& path) {
        const std::string recipe = folder + "/lattice.json";
        std::ofstream(recipe) << R"({"images": [{"dims": [600, 450], "type": 2, "data": "random:7"}]})";
        const std::string generator
            = (std::filesystem::path(__FILE__).parent_path().parent_path() / "formats" / "dm3" / "tests" / "dm3gen.py")
                  .string();
        return "/usr/bin/python3 '" + generator + "' '" + recipe + "' '" + path + "'";
    });
}

class PreviewOnX11 : public vttest::ManagedScreenTest { };

TEST_F(PreviewOnX11, Dm3FileDrawnByItsReader)
{
    runInOwnProcess(showDm3Preview);
}

TEST_F(PreviewOnX11, OwnFormatFileDrawnByItsReader)
{
    runInOwnProcess(showFitsPreview);
}

TEST_F(PreviewOnX11, ScaledImageWithCropHandles)
{
    runInOwnProcess(showPreview);
}

} // namespace previewscreen
