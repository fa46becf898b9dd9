// The kernel editor on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// a 5 x 5 kernel opened for editing, its fill dialog, the grid after the
// fill, and a new morphology kernel, each read back with xwd and kept as
// flt-screens/kerneledit-*.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  The cells must show their
// values inside the dialog and the centre cell its black frame.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "flt_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace kerneleditscreen {

constexpr const char* kEditorCaption = "ｶｰﾈﾙの編集";
constexpr const char* kFillCaption = "ｶｰﾈﾙの値で埋める";
constexpr int kFillButton = 1064;

// Row y, column x holds 5x - 12 + y: every value different, some negative.
constexpr const char* kRamp = "5 5 2 2 0 0 0\n"
                              "-12 -7 -2 3 8\n"
                              "-11 -6 -1 4 9\n"
                              "-10 -5 0 5 10\n"
                              "-9 -4 1 6 11\n"
                              "-8 -3 2 7 12\n";

CORIMG screenImage()
{
    return fltscreen::greyImage(120, 90, [](int x, int y) { return (x / 10 + y / 10) % 2 ? 200 : 40; });
}

// The black frame two pixels outside the centre cell: its top and bottom
// strips are black along most of their length.
bool centreMarked(const vttest::XwdPicture& pic, HWND cell)
{
    RECT r = fltscreen::screenRect(cell);
    if (r.right <= r.left)
        return false;
    const int length = r.right - r.left + 4;
    const RECT top {r.left - 2, r.top - 2, r.right + 2, r.top};
    const RECT bottom {r.left - 2, r.bottom, r.right + 2, r.bottom + 2};
    return fltscreen::countColour(pic, top, 0x000000) >= length
        && fltscreen::countColour(pic, bottom, 0x000000) >= length;
}

// Every cell of the grid shows text (dark pixels inside it) and lies
// inside the dialog.
bool cellsShown(const vttest::XwdPicture& pic, HWND dialog, const flt::KernelEditor& ed, int count)
{
    const RECT box = fltscreen::screenRect(dialog);
    for (int i = 0; i < count; ++i) {
        const RECT r = fltscreen::screenRect(ed.cells[i]);
        if (r.right <= r.left || r.left < box.left || r.right > box.right || r.top < box.top || r.bottom > box.bottom)
            return false;
        if (fltscreen::darkPixels(pic, r) < 4)
            return false;
    }
    return true;
}

int showEditor(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    if (const int code = run.open(&screenImage))
        return code;
    flt::FilterToolState* s = run.e->getOrCreateState(run.frame);
    if (!s)
        return 6;
    char folder[] = "/tmp/vtflt-kernel-screen-XXXXXX";
    if (!mkdtemp(folder))
        return 7;
    std::strcpy(s->kernelPath, folder);
    std::ofstream(std::string(folder) + "/ramp.5x5") << kRamp;
    s->editor.fill = 3;

    bool editorShown = false, fillShown = false;
    fltscreen::pending = {kEditorCaption, [&](HWND dialog) {
                              editorShown = true;
                              fltscreen::moveTo(dialog, 20, 340);
                              vttest::XwdPicture pic;
                              if (run.shoot("kerneledit-5x5", pic)) {
                                  if (!cellsShown(pic, dialog, s->editor, 25))
                                      run.fail("the 5 x 5 kernel's cells do not show their values");
                                  if (!centreMarked(pic, s->editor.cells[12]))
                                      run.fail("the centre cell of the 5 x 5 kernel is not framed");
                              }
                              // The fill dialog over the editor, answered OK.
                              fltscreen::pending = {kFillCaption, [&](HWND fill) {
                                                        fillShown = true;
                                                        fltscreen::moveTo(fill, 440, 340);
                                                        vttest::XwdPicture fillPic;
                                                        run.shoot("kerneledit-fill", fillPic);
                                                        SendMessage(fill, WM_COMMAND, IDOK, 0);
                                                    }};
                              SetTimer(nullptr, 0, 100, fltscreen::onDialogUp);
                              SendMessage(dialog, WM_COMMAND, kFillButton, 0);
                              vttest::XwdPicture filled;
                              if (run.shoot("kerneledit-filled", filled)) {
                                  char text[16] = {};
                                  GetWindowText(s->editor.cells[0], text, sizeof text);
                                  if (std::string(text) != "3")
                                      run.fail("the fill did not set the cells to the fill value");
                                  if (!cellsShown(filled, dialog, s->editor, 25))
                                      run.fail("the filled cells do not show");
                              }
                              SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                          }};
    SetTimer(nullptr, 0, 100, fltscreen::onDialogUp);
    run.e->editKernelFile(nullptr, *s, "ramp.5x5", false);
    if (!editorShown)
        run.fail("the kernel editor did not come up");
    if (!fillShown)
        run.fail("the fill dialog did not come up");

    // A new morphology kernel keeps the last size and shows no boost.
    bool morphShown = false;
    fltscreen::pending = {kEditorCaption, [&](HWND dialog) {
                              morphShown = true;
                              fltscreen::moveTo(dialog, 20, 340);
                              vttest::XwdPicture pic;
                              if (run.shoot("kerneledit-morph", pic)) {
                                  if (!cellsShown(pic, dialog, s->editor, 25))
                                      run.fail("the new morphology kernel's cells do not show");
                                  if (IsWindowVisible(GetDlgItem(dialog, 1025)))
                                      run.fail("a morphology kernel shows the boost");
                              }
                              SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                          }};
    SetTimer(nullptr, 0, 100, fltscreen::onDialogUp);
    run.e->newKernel(nullptr, *s, true);
    if (!morphShown)
        run.fail("the editor for a new kernel did not come up");
    std::remove((std::string(folder) + "/ramp.5x5").c_str());
    rmdir(folder);
    return run.result();
}

class KernelEditorOnX11 : public vttest::ManagedScreenTest { };

TEST_F(KernelEditorOnX11, AFiveByFiveKernelShowsItsValuesCentreAndFill)
{
    runInOwnProcess(showEditor);
}

} // namespace kerneleditscreen
