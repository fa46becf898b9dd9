// The FFT tool window and its dialogs on a real X server (the display named
// by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager: the forward options over a plain image, then a spectrum of
// vertical stripes with the window expanded showing the readout of a point
// and its stripe pattern over the source, the inverse options and the new
// area dialog.  Each is read back with xwd and kept under fft-screens/ of
// the build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at;
// each must show its texts and keep its controls inside itself and apart.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "fft_screen_fixture.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <gtest/gtest.h>

#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace fftwindowscreen {

bool overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool isGroupBox(HWND window)
{
    char name[32] = {};
    GetClassName(window, name, sizeof name);
    return std::string(name) == "BUTTON" && (GetWindowLong(window, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
}

// Visible controls lie inside the window's visible part, apart from each
// other (frames aside), and the window shows text.
void checkLayout(fftscreen::ToolScreen& run, HWND dialog, const vttest::XwdPicture& pic)
{
    const RECT placed = fftscreen::screenRect(dialog);
    if (fftscreen::darkPixels(pic, placed) < 300)
        run.fail("the window shows no texts");
    std::vector<RECT> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const RECT r = fftscreen::screenRect(child);
        if (r.left >= placed.right)
            continue; // the collapsed part of the tool window
        if (r.left < placed.left || r.top < placed.top || r.right > placed.right || r.bottom > placed.bottom)
            run.fail("a control reaches beyond its window");
        if (!isGroupBox(child))
            controls.push_back(r);
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (overlap(controls[i], controls[j]))
                run.fail("two controls lie on each other");
}

std::string itemText(HWND dialog, int id)
{
    char text[128] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A modal dialog brought up by the tool window's button, checked, kept
// and cancelled.
void shootDialog(fftscreen::ToolScreen& run, HWND window, int button, const char* caption, const char* name)
{
    bool shown = false;
    fftscreen::pending = {caption, [&](HWND dialog) {
                              shown = true;
                              fftscreen::moveTo(dialog, 430, 300);
                              vttest::settle(8);
                              vttest::XwdPicture pic;
                              if (run.shoot(name, pic))
                                  checkLayout(run, dialog, pic);
                              SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                          }};
    SetTimer(nullptr, 0, 100, fftscreen::onDialogUp);
    SendMessage(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    if (!shown)
        run.fail(caption);
}

int showWindowAndDialogs(const std::string& display)
{
    fftscreen::ToolScreen run(display);
    if (const int code = run.open())
        return code;
    fft::SpectrumRecord& options = run.e->tool().options;
    options.expanded = 1;
    options.filterReadout = 0;
    options.patternOn = 1;
    const HWND window = run.openToolWindow();
    if (!window) {
        run.fail("the tool window did not open");
        return run.result();
    }
    vttest::settle(8);
    shootDialog(run, window, 301, "順方向FFTのｵﾌﾟｼｮﾝ", "fft-forward-options");

    const HWND spectrum = run.openSpectrum();
    if (!spectrum) {
        run.fail("no spectrum window");
        return run.result();
    }
    // Side by side, so that the pattern over the source shows.
    if (const HWND child = FindFrameOfView(spectrum)) {
        RECT r {};
        GetWindowRect(child, &r);
        POINT at {200, 10};
        MoveWindow(child, at.x, at.y, r.right - r.left, r.bottom - r.top, TRUE);
    }
    run.e->updateControls();
    vttest::settle(8);
    // The cursor 16 pixels right of and below the centre of the 128-pixel
    // spectrum: 1/8 cycle a pixel along both axes, at 45 degrees, a period
    // of 8 / sqrt(2); the pattern crosses the source's vertical stripes.
    run.record->cursorInside = 1;
    vttest::XwdPicture before;
    fftscreen::grab(run.display(), before);
    run.e->showFrequency(run.record, RECT {80, 80, 80, 80}, true);
    vttest::settle(8);
    vttest::XwdPicture pic;
    if (run.shoot("fft-window-readout", pic))
        checkLayout(run, window, pic);
    if (itemText(window, 407).find(" 8") == std::string::npos || itemText(window, 408).find(" 8") == std::string::npos)
        run.fail("the readout does not show the period 8 along both axes");
    if (itemText(window, 409).find(" 5.65") == std::string::npos)
        run.fail("the readout does not show the period 8 / sqrt(2)");
    if (itemText(window, 410).find(" 45") == std::string::npos)
        run.fail("the angle of the diagonal is not 45");
    const RECT source = fftscreen::screenRect(run.view);
    if (fftscreen::differingPixels(before, pic, source) < 200)
        run.fail("no pattern over the source window");
    run.e->resetPattern(run.record);

    shootDialog(run, window, 301, "逆方向FFTとﾌｨﾙﾀのｵﾌﾟｼｮﾝ", "fft-inverse-options");
    options.filterKind = fft::kSpikeCut;
    options.aoiCentreX = 16;
    options.aoiRadiusX = 4;
    shootDialog(run, window, 1014, "新しいAOI", "fft-new-aoi");
    return run.result();
}

class FftWindowOnX11 : public vttest::ManagedScreenTest { };

TEST_F(FftWindowOnX11, WindowReadoutAndDialogs)
{
    runInOwnProcess(showWindowAndDialogs);
}

} // namespace fftwindowscreen
