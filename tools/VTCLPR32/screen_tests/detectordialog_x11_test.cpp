// The edge detector dialog on a real X server with a window manager: a
// new pattern detector whose pattern is captured from a line drawn across
// a horizontal ramp: the prompt to draw the line pictured, then the
// captured pattern rising in the preview with the red offset line at its
// centre, and the dialog's and the page's controls inside them and apart.
// The picture is kept under clpr-screens in the build's bin folder (or
// VT_SCREENSHOT_DIR).  Skipped without Xvfb, xwd, xwininfo, openbox or
// xdotool.
#include "clpr_screen.h"

#include "detector_dialog.h"
#include "detectorentries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace detectordialogscreen {
namespace {

using namespace toolscreen;
using namespace clprtest;

constexpr uint32_t kRed = 0xFF0000;

CORIMG ramp()
{
    return greyImage(320, 240, [](int x, int) { return x * 255 / 319; });
}

struct Shot {
    int ticks = 0;
    std::function<void(HWND)> drive;
};
Shot g_shot;

void CALLBACK onTick(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = FindWindow(nullptr, "エッジディテクタ");
    if (!dialog || !IsWindowVisible(dialog))
        return;
    if (g_shot.ticks++ == 0)
        moveTo(dialog, 540, 40);
    if (g_shot.ticks < 6)
        return;
    KillTimer(nullptr, id);
    auto drive = std::move(g_shot.drive);
    g_shot = {};
    if (drive)
        drive(dialog);
}

int dialogOnScreen(const std::string& display)
{
    ToolScreenBase run(display, clprscreen::PictureFolder());
    if (const int code = run.openWith(&ramp, "VTCLPR32", SIZE {520, 420}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    const auto table = run.lookUp<const clpr::DetectorEntries* (*)()>("ClprDetectorEntries");
    const clpr::DetectorEntries* entries = table ? table() : nullptr;
    if (!entries)
        return 7;
    bool shown = false;
    g_shot.drive = [&](HWND dialog) {
        shown = true;
        click(dialog, kKindPattern);
        click(dialog, kChoose);
        HWND page = pageOf(dialog);
        if (!page) {
            run.fail("the pattern page is not shown");
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        click(page, kCapture);
        if (IsWindowEnabled(GetDlgItem(dialog, IDOK)))
            run.fail("OK stays enabled while the capture waits");
        if (!entries->drawLine(40, 120, 200, 120))
            run.fail("no capture waited for the line");
        if (!IsWindowEnabled(GetDlgItem(dialog, IDOK)))
            run.fail("OK is not enabled again after the capture");
        // The prompt that asked for the line, pictured, then closed.
        vttest::settle(5);
        vttest::XwdPicture prompted;
        run.shoot("clpr-detector-prompt", prompted);
        if (HWND prompt = FindWindow(nullptr, "キャリパー"))
            SendMessage(prompt, WM_COMMAND, IDOK, 0);
        else
            run.fail("the prompt to draw a line did not come up");
        vttest::settle(20);
        vttest::XwdPicture pic;
        if (run.shoot("clpr-detector-pattern", pic)) {
            const RECT preview = screenRect(GetDlgItem(page, kPreview));
            const int red = countColour(pic, preview, kRed);
            const int dark = darkPixels(pic, preview);
            std::fprintf(stderr, "preview: %d red, %d dark pixels\n", red, dark);
            if (red < 20)
                run.fail("the preview shows no red offset line");
            if (dark < 40)
                run.fail("the preview shows no pattern");
            // The pattern rises with the ramp: the lowest dark pixel of its
            // left part lies below the highest one of its right part.
            const int midX = (preview.left + preview.right) / 2;
            const auto darkRows = [&](int left, int right, bool lowest) {
                int found = -1;
                for (int y = preview.top + 3; y < preview.bottom - 3; ++y)
                    if (darkPixels(pic, RECT {left, y, right, y + 1}) > 0)
                        found = lowest || found < 0 ? y : found;
                return found;
            };
            const int leftLow = darkRows(preview.left + 3, midX - 3, true);
            const int rightHigh = darkRows(midX + 3, preview.right - 3, false);
            std::fprintf(stderr, "pattern: left part down to %d, right part up to %d\n", leftLow, rightHigh);
            if (leftLow < 0 || rightHigh < 0 || leftLow <= rightHigh)
                run.fail("the preview's pattern does not rise with the ramp");
            LayoutRules rules;
            rules.frames = &isGroupBox;
            checkLayout(run, dialog, pic, rules);
            checkLayout(run, page, pic, rules);
        }
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    SetTimer(nullptr, 0, 100, onTick);
    entries->runNew(run.frame);
    if (!shown)
        run.fail("the dialog did not come up");
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(CaliperDetectorDialogOnX11, APatternCapturedFromTheImagePictured, dialogOnScreen)

} // namespace detectordialogscreen
