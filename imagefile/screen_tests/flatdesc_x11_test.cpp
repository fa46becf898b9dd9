// The flat descriptor dialog on a real X server (the display
// VT_SCREEN_DISPLAY names, else an Xvfb of the test's own) with a window
// manager, over the program's frame: shrunk to its name, extension and
// descriptor part as it opens, then at full height after New Definition,
// then the question about a definition not saved yet.  Each is read back
// with xwd and kept in flat-screens/ beside the test binary (or in
// VT_SCREENSHOT_DIR) for a person to look at; each must show its texts and
// keep the controls it shows inside itself and apart.  Skipped when Xvfb,
// xwd, xwininfo or openbox is not installed.
#include "flatdesc.h"
#include "tool_screen.h"

#include "vtfile32.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace flatdescscreen {

std::string binFolder()
{
    char exe[4096] = "";
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("/tmp/x");
    return folder.substr(0, folder.rfind('/'));
}

CORIMG plain()
{
    return toolscreen::greyImage(200, 150, [](int x, int y) { return (x * 2 + y) & 0xFF; });
}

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

// The controls the dialog shows (those below a shrunk dialog's edge do not
// show) lie inside it and apart from each other (frames aside), and the
// dialog shows text.
void checkLayout(toolscreen::ToolScreenBase& run, HWND dialog, const vttest::XwdPicture& pic, int expectShown)
{
    const RECT placed = toolscreen::screenRect(dialog);
    if (toolscreen::darkPixels(pic, placed) < 300)
        run.fail("the dialog shows no texts");
    std::vector<RECT> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const RECT r = toolscreen::screenRect(child);
        if (r.top >= placed.bottom)
            continue; // cut off by the shrunk dialog
        if (r.left < placed.left || r.top < placed.top || r.right > placed.right || r.bottom > placed.bottom)
            run.fail("a control reaches beyond its dialog");
        if (!isGroupBox(child))
            controls.push_back(r);
    }
    if (expectShown && static_cast<int>(controls.size()) != expectShown) {
        std::fprintf(stderr, "controls shown: %zu, expected %d\n", controls.size(), expectShown);
        run.fail("the dialog does not show the controls of its part");
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (overlap(controls[i], controls[j]))
                run.fail("two controls lie on each other");
}

int showFlatDialog(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, binFolder() + "/flat-screens");
    if (const int code = run.openWith(&plain, "VTFILE32"))
        return code;
    InitializeStdFile(run.frame);
    const stdfile::FlatDescriptorTestEntries* entries = FlatDescriptorTestEntries();
    if (!entries)
        return 5;
    entries->reset();

    bool shown = false, asked = false;
    toolscreen::pending = {"Flat (Generic) File Descriptor", [&](HWND dialog) {
                               shown = true;
                               toolscreen::moveTo(dialog, 440, 10);
                               vttest::settle(8);
                               vttest::XwdPicture pic;
                               // Three labels, two edits, the descriptor list and four buttons.
                               if (run.shoot("flat-descriptor-shrunk", pic))
                                   checkLayout(run, dialog, pic, 10);
                               SendMessage(GetDlgItem(dialog, 608), BM_CLICK, 0, 0);
                               vttest::settle(8);
                               if (run.shoot("flat-descriptor-full", pic))
                                   checkLayout(run, dialog, pic, 0);
                               // OK with the new definition not saved: the question comes up.
                               toolscreen::pending = {"Flat File Descriptor", [&](HWND question) {
                                                          asked = true;
                                                          toolscreen::moveTo(question, 440, 420);
                                                          vttest::settle(8);
                                                          vttest::XwdPicture q;
                                                          if (run.shoot("flat-descriptor-unsaved", q))
                                                              checkLayout(run, question, q, 4);
                                                          SendMessage(question, WM_COMMAND, IDCANCEL, 0);
                                                      }};
                               SetTimer(nullptr, 0, 100, toolscreen::onDialogUp);
                               SendMessage(dialog, WM_COMMAND, IDOK, 0);
                           }};
    SetTimer(nullptr, 0, 100, toolscreen::onDialogUp);
    const int answer = entries->dialog(run.frame, StdFileFormatIndexFromExt("flf"), false);
    if (!shown)
        run.fail("the flat descriptor dialog did not come up");
    if (!asked)
        run.fail("OK with a new definition did not ask about saving it");
    // Nothing edited and nothing written: OK applies nothing and closes.
    if (answer != IDOK)
        run.fail("OK without changes did not end the dialog with IDOK");
    return run.result();
}

class FlatDescriptorOnX11 : public vttest::ManagedScreenTest { };

TEST_F(FlatDescriptorOnX11, ShrunkFullAndUnsavedQuestion)
{
    toolscreen::expectCleanRun(&showFlatDialog, m_display);
}

} // namespace flatdescscreen
