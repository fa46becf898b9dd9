// The stretch and binarize dialogs on a real X server (Xvfb with openbox),
// opened from Enhance > Stretch... and Enhance > Binarize... of the shipped
// menu over a horizontal grey ramp (pixel (x, y) = x), typed into and
// clicked as a user does.  The binarize preview shows the image in black
// and white at once; OK writes the range's levels white; the stretch
// preview changes the picture and OK writes (x - 64) x 255 / 127 over
// 64..191; Cancel gives the image its look back.  Pictures of each step
// are kept under lut-screens/ in the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped without Xvfb, xwd,
// xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include "ksedit.h"
#include "stretchdlg.h"

#include "model/menu.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace stretchscreen {

using namespace toolscreen;

constexpr int kWidth = 256, kHeight = 96;

CORIMG ramp()
{
    return greyImage(kWidth, kHeight, [](int x, int) { return x; });
}

// The image's pixels along its first row.
std::vector<int> firstRow(CORIMG image)
{
    std::vector<int> row;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return row;
    std::vector<BYTE> bytes(kWidth);
    CorImgReadRow(area, 0, bytes.data(), 0);
    CorImgCloseArea(area);
    row.assign(bytes.begin(), bytes.end());
    return row;
}

// The middle of the image window's client area, away from its edges.
RECT imageInside(HWND view)
{
    RECT r = clientOnScreen(view);
    r.left += 4;
    r.top += 4;
    r.right = std::min<LONG>(r.right - 4, r.left + kWidth - 8);
    r.bottom = std::min<LONG>(r.bottom - 4, r.top + kHeight - 8);
    return r;
}

// Pixels of the rectangle that are neither near black nor near white.
int greyPixels(const vttest::XwdPicture& pic, const RECT& r)
{
    const int all = (r.right - r.left) * (r.bottom - r.top);
    return all - countNear(pic, r, 0x000000, 24) - countNear(pic, r, 0xFFFFFF, 24);
}

void shootDialog(ToolScreenBase& run, HWND dialog, const char* name, vttest::XwdPicture& pic)
{
    InvalidateRect(dialog, nullptr, TRUE);
    vttest::settle(10);
    if (run.shoot(name, pic))
        checkLayout(run, dialog, pic, {[](HWND w) { return isGroupBox(w); }});
}

// The menu item's command id in the shipped menu, put on the frame.
UINT enhanceItem(HWND frame, int code)
{
    MenuEnvironment env;
    env.programFolder = binFolder();
    env.executableFolder = binFolder();
    setMenuEnvironment(env);
    if (!GetMenu(frame)) {
        HMENU bar = MenuFileReader((binFolder() + "/VTWIN32.MNU").c_str());
        if (!bar)
            return 0;
        SetMenu(frame, bar);
    }
    const int id = FindMenuCommand("vtlut32.dll", code);
    return id > 0 ? UINT(id) : 0;
}

// Chooses the item with `drive` acting in the dialog of `caption` once it
// is up; false when the dialog did not come up.
bool choose(HWND frame, UINT item, const char* caption, const std::function<void(HWND)>& drive)
{
    bool shown = false;
    pending = {caption, [&](HWND dialog) {
                   shown = true;
                   moveTo(dialog, 300, 10);
                   vttest::settle(8);
                   drive(dialog);
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    SendMessage(frame, WM_COMMAND, item, 0);
    vttest::settle(10);
    return shown;
}

int dialogsOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/lut-screens");
    if (const int code = run.openWith(&ramp, "VTLUT32", SIZE {290, 220}))
        return code;
    // The dialogs start from their defaults, whatever ran before.
    if (HKEY root = OpenRootKey(run.frame, 1, KEY_ALL_ACCESS)) {
        RegDeleteTree(root, vtlut::kBinarizeSection);
        CloseRootKey(root);
    }
    SetRecordingFlag(1);
    ResetStatementBuffer();
    const UINT binarize = enhanceItem(run.frame, vtlut::kBinarizeMenuCode);
    const UINT stretch = enhanceItem(run.frame, vtlut::kStretchMenuCode);
    if (!binarize || !stretch)
        return 6;
    vttest::settle(10);
    vttest::XwdPicture pic;
    run.shoot("lut-ramp", pic);
    const RECT inside = imageInside(run.view);
    const int greyBefore = greyPixels(pic, inside);
    std::fprintf(stderr, "grey pixels of the ramp: %d\n", greyBefore);
    if (greyBefore < (inside.right - inside.left) * (inside.bottom - inside.top) / 2)
        run.fail("the ramp does not show its greys");

    // Binarize: 100 to 200 typed, black on white tried and back; the
    // picture is black and white at once; Cancel brings the greys back.
    if (!choose(run.frame, binarize, "Binarize", [&](HWND dialog) {
            typeInto(display, dialog, vtlut::kBinStartField, "100");
            typeInto(display, dialog, vtlut::kBinEndField, "200");
            vttest::XwdPicture shown;
            shootDialog(run, dialog, "lut-binarize-preview", shown);
            const int grey = greyPixels(shown, inside);
            std::fprintf(stderr, "grey pixels in the binarize preview: %d\n", grey);
            if (grey > 0)
                run.fail("the binarize preview shows greys");
            // Screen x of image column c: the ramp's level there.
            const int white = countNear(
                shown, RECT {inside.left + 110, inside.top, inside.left + 190, inside.bottom}, 0xFFFFFF, 24);
            const int black
                = countNear(shown, RECT {inside.left, inside.top, inside.left + 90, inside.bottom}, 0x000000, 24);
            if (white < 70 * (inside.bottom - inside.top) || black < 80 * (inside.bottom - inside.top))
                run.fail("the range 100 to 200 is not white on black in the preview");
            clickControl(display, GetDlgItem(dialog, vtlut::kBinBlackOnWhite));
            vttest::XwdPicture reversed;
            shootDialog(run, dialog, "lut-binarize-black-on-white", reversed);
            if (countNear(
                    reversed, RECT {inside.left + 110, inside.top, inside.left + 190, inside.bottom}, 0x000000, 24)
                < 70 * (inside.bottom - inside.top))
                run.fail("black on white does not turn the range black");
            clickControl(display, GetDlgItem(dialog, IDCANCEL));
        }))
        run.fail("Enhance > Binarize... shows no dialog");
    vttest::settle(10);
    run.shoot("lut-binarize-cancelled", pic);
    if (greyPixels(pic, inside) < greyBefore * 9 / 10)
        run.fail("Cancel does not bring the ramp's greys back");
    if (firstRow(run.image) != firstRow(ramp()))
        run.fail("Cancel changed the pixels");

    // Binarize again: the range typed and the polarity chosen before are
    // kept; white on black chosen back; OK writes it.
    if (!choose(run.frame, binarize, "Binarize", [&](HWND dialog) {
            if (KseValue(dialog, vtlut::kBinStartField) != 100 || KseValue(dialog, vtlut::kBinEndField) != 200
                || IsDlgButtonChecked(dialog, vtlut::kBinBlackOnWhite) != BST_CHECKED)
                run.fail("the dialog does not open with the range and polarity chosen before");
            clickControl(display, GetDlgItem(dialog, vtlut::kBinWhiteOnBlack));
            clickControl(display, GetDlgItem(dialog, IDOK));
        }))
        run.fail("Enhance > Binarize... shows no dialog the second time");
    std::vector<int> row = firstRow(run.image);
    for (int x = 0; x < kWidth && !row.empty(); ++x)
        if (row[size_t(x)] != (x >= 100 && x <= 200 ? 255 : 0)) {
            run.fail("OK did not write 100 to 200 white on black");
            break;
        }
    run.shoot("lut-binarize-applied", pic);
    if (RecordedText().find("VtLutBinarize(100, 200, 1)") == std::string::npos)
        run.fail("binarize is not recorded");

    // Stretch on a fresh ramp: 64..191 onto 0..255 over the input range.
    {
        CORAREA area = CorImgOpenArea(run.image, COR_ACCESS_READWRITE, nullptr);
        std::vector<BYTE> bytes(kWidth);
        for (int x = 0; x < kWidth; ++x)
            bytes[size_t(x)] = BYTE(x);
        for (int y = 0; y < kHeight && area; ++y)
            CorImgWriteRow(area, y, bytes.data(), 0);
        if (area)
            CorImgCloseArea(area);
        InvalidateRect(run.view, nullptr, TRUE);
        vttest::settle(10);
    }
    vttest::XwdPicture before;
    run.shoot("lut-stretch-before", before);
    if (!choose(run.frame, stretch, "Stretch", [&](HWND dialog) {
            typeInto(display, dialog, vtlut::kStrInStartField, "64");
            typeInto(display, dialog, vtlut::kStrInEndField, "191");
            clickControl(display, GetDlgItem(dialog, vtlut::kStrApplyInput));
            clickControl(display, GetDlgItem(dialog, vtlut::kStrClip));
            vttest::XwdPicture shown;
            shootDialog(run, dialog, "lut-stretch-preview", shown);
            const int changed = differingPixels(before, shown, inside);
            std::fprintf(stderr, "pixels the stretch preview changed: %d\n", changed);
            if (changed < 100 * (inside.bottom - inside.top))
                run.fail("the stretch preview does not show on the image");
            clickControl(display, GetDlgItem(dialog, IDOK));
        }))
        run.fail("Enhance > Stretch... shows no dialog");
    row = firstRow(run.image);
    for (int x = 0; x < kWidth && !row.empty(); ++x) {
        const int want = x < 64 || x > 191 ? x : (x - 64) * 255 / 127;
        if (row[size_t(x)] != want) {
            std::fprintf(stderr, "column %d: %d, wanted %d\n", x, row[size_t(x)], want);
            run.fail("OK did not write the stretch into the pixels");
            break;
        }
    }
    run.shoot("lut-stretch-applied", pic);
    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s\n", recorded.c_str());
    if (recorded.find("VtLutStretch(64.0, 191.0, 0.0, 255.0, 0)") == std::string::npos)
        run.fail("stretch is not recorded");
    return run.result();
}

TOOL_SCREEN_TEST(StretchDialogsOnX11, TypedPreviewedCancelledAndApplied, dialogsOnScreen)

} // namespace stretchscreen
