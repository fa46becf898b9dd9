// The Count/Size tool's object editing dialogs over the program's frame on a
// real X server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of
// the test's own) with a window manager: the smoothing and flattening
// dialogs, the split dialog with two drawn lines over the image window and
// the draw dialog, each read back with xwd and kept as
// blob-screens/editdlg-*.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at; the split dialog's lines are
// checked to show in green on the image window.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace editscreen {

constexpr const char* kSmoothCaption = "ｵﾌﾞｼﾞｪｸﾄの平滑化";
constexpr const char* kFlattenCaption = "背景の平坦化";
constexpr UINT kShapeDone = 741;
constexpr UINT kWindowPainted = 876;
constexpr UINT kCancel = 8002;

CORIMG screenImage()
{
    return blobscreen::greyImage(
        200, 150, [](int x, int y) { return x >= 40 && x < 160 && y >= 50 && y < 100 ? 200 : 30; });
}

int showDialogs(const std::string& display)
{
    blobscreen::ToolScreen run(display);
    const blob::EditDialogEntries* d = nullptr;
    if (const int code = run.open(&screenImage, "BlobEditDialogEntries", d))
        return code;
    HWND frame = run.frame;
    HWND view = run.view;
    const CORIMG image = run.image;
    const blob::EngineEntries* e = run.engine;
    vttest::settle(8);

    // The modal ones, driven from a timer inside their loops.
    int amount = 0;
    const bool smoothShown = run.showModal(
        kSmoothCaption, "editdlg-smoothing", {20, 340}, IDOK, [&] { amount = d->runSmoothingDialog(frame, 5); });
    if (amount != 5)
        run.fail("the smoothing dialog did not answer its amount");
    if (!smoothShown)
        run.fail("the smoothing dialog did not come up");

    blob::CountState options = e->tool().defaults;
    options.brightObjects = 1;
    options.featureSize = 15;
    int flattened = 0;
    const bool flattenShown = run.showModal(kFlattenCaption, "editdlg-flattening", {20, 340}, IDCANCEL,
        [&] { flattened = d->runFlattenDialog(frame, options); });
    if (flattened != 0)
        run.fail("a cancelled flattening dialog answered OK");
    if (!flattenShown)
        run.fail("the flattening dialog did not come up");

    // The split dialog with two lines across the bright bar.
    d->openSplitDialog(frame);
    HWND split = e->tool().splitDialog;
    if (!split) {
        run.fail("the split dialog did not open");
    } else {
        blobscreen::moveTo(split, 20, 340);
        const POINT lines[2][2] = {{{80, 20}, {80, 130}}, {{120, 20}, {130, 130}}};
        for (const auto& line : lines) {
            e->setIrregularAoiPoints(image, line, 2);
            SendMessage(split, WM_COMMAND, kShapeDone, 0);
        }
        vttest::settle(8);
        SendMessage(split, WM_COMMAND, kWindowPainted, reinterpret_cast<LPARAM>(view));
        vttest::XwdPicture pic;
        if (run.shoot("editdlg-split", pic)) {
            RECT r {};
            GetWindowRect(view, &r);
            if (blobscreen::countColour(pic, r, 0x00FF00) < 100)
                run.fail("the drawn lines do not show in green on the image window");
        }
        SendMessage(split, WM_COMMAND, kCancel, 0);
        vttest::settle(8);
        if (e->tool().splitDialog)
            run.fail("Cancel did not close the split dialog");
    }

    d->openDrawDialog(frame);
    HWND draw = e->tool().splitDialog;
    if (!draw) {
        run.fail("the draw dialog did not open");
    } else {
        blobscreen::moveTo(draw, 20, 340);
        vttest::XwdPicture pic;
        run.shoot("editdlg-draw", pic);
        SendMessage(draw, WM_COMMAND, kCancel, 0);
        vttest::settle(8);
    }
    return run.result();
}

TOOL_SCREEN_TEST(EditDialogsOnX11, TheFourDialogsShowAndTheSplitLinesAreDrawn, showDialogs)

} // namespace editscreen
