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

CORIMG plain()
{
    return toolscreen::greyImage(200, 150, [](int x, int y) { return (x * 2 + y) & 0xFF; });
}

// The controls the dialog shows (those below a shrunk dialog's edge do not
// show, frames aside), `shown` of them when that is not 0.
toolscreen::LayoutRules cutAndFramed(int shown)
{
    return {toolscreen::isGroupBox, true, shown};
}

int showFlatDialog(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, toolscreen::binFolder() + "/flat-screens");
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
                                   toolscreen::checkLayout(run, dialog, pic, cutAndFramed(10));
                               SendMessage(GetDlgItem(dialog, 608), BM_CLICK, 0, 0);
                               vttest::settle(8);
                               if (run.shoot("flat-descriptor-full", pic))
                                   toolscreen::checkLayout(run, dialog, pic, cutAndFramed(0));
                               // OK with the new definition not saved: the question comes up.
                               toolscreen::pending
                                   = {"Flat File Descriptor", [&](HWND question) {
                                          asked = true;
                                          toolscreen::moveTo(question, 440, 420);
                                          vttest::settle(8);
                                          vttest::XwdPicture q;
                                          if (run.shoot("flat-descriptor-unsaved", q))
                                              toolscreen::checkLayout(run, question, q, cutAndFramed(4));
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
    runInOwnProcess(showFlatDialog);
}

} // namespace flatdescscreen
