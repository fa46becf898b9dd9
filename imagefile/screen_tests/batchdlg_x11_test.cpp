// The batch conversion dialog on a real X server (the display
// VT_SCREEN_DISPLAY names, else an Xvfb of the test's own) with a window
// manager, over the program's frame, with files chosen in a source folder:
// read back with xwd and kept as batch-screens/batch-conversion.png beside
// the test binary (or in VT_SCREENSHOT_DIR) for a person to look at.  It
// must show its texts, keep its controls inside itself and apart, and show
// the folders and the lists of the format chosen.  Skipped when Xvfb, xwd,
// xwininfo or openbox is not installed.
#include "tool_screen.h"

#include "vtfile32.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>
#include "frame_sets.h"

#include <tiffio.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace batchdialogscreen {

CORIMG plain()
{
    return toolscreen::greyImage(160, 120, [](int x, int y) { return (x * 2 + y) & 0xFF; });
}

bool writeGrey(const std::string& path)
{
    return frame_sets::writeGreyTiff(path, 8, 6, 8, [](int, int) { return 100; });
}

std::string itemText(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void choose(HWND dialog, int id, const char* text)
{
    const LRESULT at
        = SendDlgItemMessage(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

int showBatchDialog(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, toolscreen::binFolder() + "/batch-screens");
    if (const int code = run.openWith(&plain, "VTFILE32"))
        return code;
    InitializeStdFile(run.frame);
    const auto entry = run.lookUp<Entry>("InterfaceFunction");
    if (!entry)
        return 5;
    char folder[] = "/tmp/vtbatch-screen-XXXXXX";
    if (!mkdtemp(folder)) {
        run.fail("no folder");
        return run.result();
    }
    const std::string source = std::string(folder) + "/Cells 2026/", dest = std::string(folder) + "/Converted/";
    std::filesystem::create_directories(source + "day 1");
    std::filesystem::create_directories(source + "day 2");
    std::filesystem::create_directories(dest + "jpeg");
    for (const char* name : {"cells.01.tif", "cells.02.tif", "cells.03.tif", "nuclei, stained.tif", "overview.tif"})
        if (!writeGrey(source + name))
            run.fail("the sources could not be written");
    SettingHandle* s = OpenSetting(run.frame, 1, KEY_ALL_ACCESS);
    SetSettingString("Batch", "SourcePath", source.c_str(), s);
    SetSettingString("Batch", "DestPath", dest.c_str(), s);
    SetSettingInt("Batch", "DestFormat", 0, s);
    SetSettingInt("Batch", "DestClass", 1, s);
    SetSettingInt("Batch", "DestOverwritePrompt", 1, s);
    CloseSetting(s);

    bool shown = false;
    toolscreen::pending = {"Batch Conversion", [&](HWND dialog) {
                               shown = true;
                               toolscreen::moveTo(dialog, 300, 10);
                               choose(dialog, 112, "TIFF (TIF, TIFF)");
                               choose(dialog, 106, "16-bit grey scale");
                               choose(dialog, 107, "LZW");
                               for (const char* name : {"cells.01.tif", "cells.02.tif"}) {
                                   const LRESULT at = SendDlgItemMessage(dialog, 101, LB_FINDSTRINGEXACT,
                                       static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
                                   SendDlgItemMessage(dialog, 101, LB_SETSEL, TRUE, at);
                               }
                               SendMessage(dialog, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), 0);
                               vttest::settle(8);
                               vttest::XwdPicture pic;
                               if (run.shoot("batch-conversion", pic))
                                   toolscreen::checkLayout(run, dialog, pic);
                               if (itemText(dialog, 100) != std::string(folder) + "/Cells 2026"
                                   || itemText(dialog, 102) != std::string(folder) + "/Converted")
                                   run.fail("the folders are not shown");
                               if (!IsWindowEnabled(GetDlgItem(dialog, IDOK)))
                                   run.fail("Convert is not enabled with files chosen");
                               SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                           }};
    SetTimer(nullptr, 0, 100, toolscreen::onDialogUp);
    if (entry(nullptr, run.frame, 0, 0, 0, 0, nullptr) != -1)
        run.fail("the tool entry did not answer -1");
    if (!shown)
        run.fail("the batch conversion dialog did not come up");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run.result();
}

class BatchDialogOnX11 : public vttest::ManagedScreenTest { };

TEST_F(BatchDialogOnX11, BatchConversionDialog)
{
    runInOwnProcess(showBatchDialog);
}

} // namespace batchdialogscreen
