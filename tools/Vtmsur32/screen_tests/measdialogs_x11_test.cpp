// The measurement tool's display properties dialogs and its prompt window
// on a real X server with a window manager: each dialog pictured with its
// texts shown and its controls inside it and apart, the creation prompt of
// an armed tool, and the loading prompt with the layout of the stored
// features of a 200 x 100 image, its frame twice as wide as high and the
// current feature in red.  The pictures are kept under meas-screens in the
// build's bin folder (or VT_SCREENSHOT_DIR).  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "meas_screen.h"
#include "tool_screen.h"

#include "dialogentries.h"
#include "recreateentries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace measdialogscreen {
namespace {

using namespace toolscreen;
using measscreenkit::command;
using measscreenkit::folder;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;

CORIMG pattern()
{
    return greyImage(320, 240, [](int x, int y) { return 60 + ((x / 40 + y / 40) % 2) * 60; });
}

constexpr UINT kTool = 14130;

// The modal dialog of `caption` that `bringUp` runs: placed wholly inside
// the measurement window, to the right of the frame (its disabled owner),
// left to the dialog's loop for half a second, pictured, its client area
// checked for its face colour (not black: a window wholly inside another
// once read back so) and its layout checked, then cancelled.
struct ModalShot {
    const char* caption = nullptr;
    int ticks = 0;
    std::function<void(HWND)> drive;
};
ModalShot g_shot;

void CALLBACK onShotTick(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = g_shot.caption ? FindWindow(nullptr, g_shot.caption) : nullptr;
    if (!dialog || !IsWindowVisible(dialog))
        return;
    if (g_shot.ticks++ == 0)
        moveTo(dialog, 560, 60);
    if (g_shot.ticks < 6)
        return;
    KillTimer(nullptr, id);
    auto drive = std::move(g_shot.drive);
    g_shot = {};
    if (drive)
        drive(dialog);
}

void pictureModal(ToolScreenBase& run, const char* caption, const char* name, const std::function<void()>& bringUp)
{
    bool shown = false;
    g_shot = {caption, 0, [&](HWND dialog) {
                  shown = true;
                  vttest::XwdPicture pic;
                  if (run.shoot(name, pic)) {
                      const RECT client = clientOnScreen(dialog);
                      const int area = (client.right - client.left) * (client.bottom - client.top);
                      const uint32_t face = GetSysColor(COLOR_BTNFACE);
                      const uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
                      if (countColour(pic, client, faceRgb) < area / 2)
                          run.fail("the dialog's client area is not drawn in the face colour");
                      if (countColour(pic, client, 0) > area / 4)
                          run.fail("the dialog's client area shows black");
                      checkLayout(run, dialog, pic);
                  }
                  SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
              }};
    SetTimer(nullptr, 0, 100, onShotTick);
    bringUp();
    if (!shown)
        run.fail("the dialog did not come up");
}

LOGFONT labelFont()
{
    LOGFONT f {};
    f.lfHeight = 12;
    f.lfWeight = 700;
    std::strcpy(f.lfFaceName, "MS UI Gothic");
    return f;
}

// The window of `caption` once it shows (up to two seconds).
HWND waitForWindow(const char* caption)
{
    for (int i = 0; i < 100; ++i) {
        vttest::settle(2);
        if (HWND w = FindWindow(nullptr, caption); w && IsWindowVisible(w))
            return w;
    }
    return nullptr;
}

int dialogsOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(&pattern, "Vtmsur32", SIZE {520, 420}))
        return code;
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    const auto dialogTable = run.lookUp<const vtmsur::DialogEntries* (*)()>("MeasDialogEntries");
    const auto recreateTable = run.lookUp<const vtmsur::RecreateEntries* (*)()>("MeasRecreateEntries");
    const vtmsur::DialogEntries* dialogs = dialogTable ? dialogTable() : nullptr;
    const vtmsur::RecreateEntries* recreate = recreateTable ? recreateTable() : nullptr;
    if (!dialogs || !recreate)
        return 7;

    vtmsur::DisplayProperties display184;
    display184.font = labelFont();
    display184.lineWidth = 2;
    pictureModal(run, "図形のプロパティを編集", "meas-display-properties",
        [&] { dialogs->displayProperties(run.frame, &display184); });

    vtmsur::DistanceProperties distance;
    distance.font = labelFont();
    distance.colour = RGB(0, 160, 255);
    distance.lineWidth = 2;
    distance.digits = 7;
    distance.name = "D1";
    distance.single = true;
    pictureModal(run, "距離測定図形のプロパティを編集", "meas-distance-properties",
        [&] { dialogs->distanceProperties(run.frame, &distance); });

    // The creation prompt of the armed rectangle tool.
    vtmsur::ToolState* s = recreate->state();
    if (!s)
        return 8;
    s->options.showPrompts = true;
    command(run, kTool, {21});
    if (HWND prompt = waitForWindow("矩形を作成中")) {
        moveTo(prompt, 260, 40);
        vttest::settle(10);
        vttest::XwdPicture pic;
        if (run.shoot("meas-creation-prompt", pic))
            checkLayout(run, prompt, pic);
    } else {
        run.fail("the creation prompt did not come up");
    }
    command(run, kTool, {-1});
    s->options.showPrompts = false;

    // The loading prompt over three stored features of a 200 x 100 image.
    const auto stored = [](int type, const char* name, std::vector<int> points) {
        vtmsur::FeatureTemplate t;
        t.type = type;
        t.name = name;
        t.points = std::move(points);
        return t;
    };
    s->templates = {stored(vtmsur::kKindLine, "L1", {20, 20, 180, 80}),
        stored(vtmsur::kKindRect, "R1", {120, 10, 190, 10, 190, 40}),
        stored(vtmsur::kKindCircle, "C1", {60, 40, 30, 65, 60, 90, 90, 65})};
    s->templateImageSize = {200, 100};
    s->options.showLayout = true;
    recreate->start(true);
    if (HWND prompt = waitForWindow("直線をロード中(#1 / 3)")) {
        moveTo(prompt, 260, 40);
        vttest::settle(10);
        vttest::XwdPicture pic;
        if (run.shoot("meas-loading-prompt", pic)) {
            checkLayout(run, prompt, pic);
            const RECT preview = screenRect(GetDlgItem(prompt, 2022));
            // The white frame: its extent along the preview's middle lines.
            int wide = 0, high = 0;
            const int midY = (preview.top + preview.bottom) / 2, midX = (preview.left + preview.right) / 2;
            for (int x = preview.left; x < preview.right; ++x)
                wide += countColour(pic, RECT {x, midY - 20, x + 1, midY + 20}, kWhite) > 0 ? 1 : 0;
            for (int y = preview.top; y < preview.bottom; ++y)
                high += countColour(pic, RECT {midX - 40, y, midX + 40, y + 1}, kWhite) > 0 ? 1 : 0;
            std::fprintf(stderr, "layout frame about %d x %d\n", wide, high);
            if (high <= 0 || std::abs(wide - 2 * high) > 6)
                run.fail("the layout frame is not twice as wide as high");
            if (countColour(pic, preview, kRed) < 40)
                run.fail("the current stored feature is not drawn in red");
        }
    } else {
        run.fail("the loading prompt did not come up");
    }
    recreate->cancel();
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(MeasurementDialogsOnX11, PropertiesDialogsAndPromptsPictured, dialogsOnScreen)

} // namespace measdialogscreen
