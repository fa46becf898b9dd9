// The image information dialog and the sequence selection dialog on a real
// X server (the display VT_SCREEN_DISPLAY names, else an Xvfb of the test's
// own) with a window manager, over the program's frame: each read back with
// xwd and kept as info-screens/image-information.png and
// info-screens/sequence-selection.png beside the test binary (or in
// VT_SCREENSHOT_DIR) for a person to look at.  Each must show its texts and
// keep its controls inside itself and apart, and show the values of the
// image or file it describes.  Skipped when Xvfb, xwd, xwininfo or openbox
// is not installed.
#include "tool_screen.h"

#include "vtfile32.h"
#include "vtfile32_docio.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace infodialogscreen {

CORIMG cells()
{
    const CORIMG image = toolscreen::greyImage(320, 240, [](int x, int y) { return (x + y) & 0xFF; });
    if (image < 0)
        return image;
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 0, 11811, nullptr); // 300 dots per inch
    CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("Cells, day 3"));
    CorImgControl(image, COR_CTL_SET_AUTHOR, 0, 0, const_cast<char*>("Ann Lee"));
    CorImgControl(image, COR_CTL_SET_DATE, 0, 0, const_cast<char*>("2026:01:02 03:04:05"));
    CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>("Stained nuclei, 40x objective"));
    return image;
}

// A 100-page TIFF of 8 x 6 grey pages.
bool writeSequence(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    std::vector<uint8_t> row(8, 0);
    bool ok = true;
    for (int p = 0; p < 100 && ok; ++p) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 6);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, p, 100);
        for (int y = 0; y < 6 && ok; ++y)
            ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

std::string itemText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

int showBothDialogs(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, toolscreen::binFolder() + "/info-screens");
    if (const int code = run.openWith(&cells, "VTFILE32"))
        return code;
    InitializeStdFile(run.frame);
    WriteProfileString("intl", "iMeasure", "1");

    bool shown = false;
    toolscreen::pending = {"Image Information", [&](HWND dialog) {
                               shown = true;
                               toolscreen::moveTo(dialog, 440, 10);
                               vttest::settle(8);
                               vttest::XwdPicture pic;
                               if (run.shoot("image-information", pic))
                                   toolscreen::checkLayout(run, dialog, pic);
                               if (itemText(dialog, 129) != "300" || itemText(dialog, 134) != "1.07")
                                   run.fail("the resolution or the width in inches is not shown");
                               if (itemText(dialog, 110) != "Cells, day 3" || itemText(dialog, 133) != "76,800")
                                   run.fail("the title or the bytes are not shown");
                               SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                           }};
    SetTimer(nullptr, 0, 100, toolscreen::onDialogUp);
    if (ImageInfoFromImgMgr(run.frame, run.image, 0) != 0)
        run.fail("Cancel did not answer 0");
    if (!shown)
        run.fail("the information dialog did not come up");

    char folder[] = "/tmp/vtinfo-screen-XXXXXX";
    if (!mkdtemp(folder)) {
        run.fail("no folder for the sequence");
        return run.result();
    }
    const std::string path = std::string(folder) + "/Cells Sequence.tif";
    if (!writeSequence(path))
        run.fail("the sequence could not be written");
    SettingRequest prompt {};
    prompt.valueName = "PrfSequencePrompt";
    prompt.value = 1;
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_WRITE_SETTING, reinterpret_cast<LPARAM>(&prompt));
    shown = false;
    toolscreen::pending = {"Sequence Image Selection", [&](HWND dialog) {
                               shown = true;
                               toolscreen::moveTo(dialog, 440, 10);
                               // The range chosen: the fields enabled, as the user sees them when typing.
                               SendMessage(GetDlgItem(dialog, 723), BM_CLICK, 0, 0);
                               vttest::settle(8);
                               vttest::XwdPicture pic;
                               if (run.shoot("sequence-selection", pic))
                                   toolscreen::checkLayout(run, dialog, pic);
                               if (itemText(dialog, 725).find("100") == std::string::npos)
                                   run.fail("the number of frames is not shown");
                               if (itemText(dialog, 724).find("cells sequence.tif") == std::string::npos)
                                   run.fail("the file name is not shown in lower case");
                               SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                           }};
    SetTimer(nullptr, 0, 100, toolscreen::onDialogUp);
    if (StdFileLoad(run.frame, path.c_str(), nullptr, nullptr) != STDFILE_FAILED)
        run.fail("a cancelled sequence dialog loaded something");
    if (!shown)
        run.fail("the sequence dialog did not come up");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run.result();
}

class InfoDialogsOnX11 : public vttest::ManagedScreenTest { };

TEST_F(InfoDialogsOnX11, InformationAndSequenceDialogs)
{
    runInOwnProcess(showBothDialogs);
}

} // namespace infodialogscreen
