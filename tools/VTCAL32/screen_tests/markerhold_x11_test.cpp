// VtSCalShow(3) from a BASIC macro that the program runs on a real X
// server (Xvfb with openbox): the marker dialog opens on the screen and
// the macro waits there until the user closes the dialog (Escape, typed by
// xdotool a second after the dialog shows, leaving a mark just before),
// then goes on to its end.  (The image is left unmodified, so that the
// exit asks nothing.)
// Skipped without Xvfb, xwd, xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace calscreen {
namespace {

using namespace toolscreen;

CORIMG plain()
{
    return greyImage(200, 150, [](int, int) { return 128; });
}

int macroHeldOnScreen(const std::string& display)
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string pictures = dir ? std::string(dir) : binFolder() + "/cal-screens";
    ToolScreenBase run(display, pictures);
    if (const int code = run.openWith(&plain, "VTCAL32", SIZE {320, 240}))
        return code;
    const std::string folder = batch_run::dataFolder() + "marker-hold/";
    vttest::runCommand("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    const std::string closed = folder + "closed", printed = folder + "printed.txt";
    const std::string script = folder + "held.vtm";
    batch_run::writeText(script,
        "Sub Held()\r\n Dim doc As Long, r As Long\r\n doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n"
        " r = VtSCalCreate()\r\n"
        " Print \"show \" & CStr(VtSCalShow(3))\r\n"
        " Print \"closed before \" & CStr(Dir(\""
            + closed
            + "\") <> \"\")\r\n"
              " r = VtOutputSave(\""
            + printed + "\", 0)\r\n r = VtAppExit()\r\nEnd Sub\r\n");
    // The user: waits for the dialog and a second more, leaves a mark and
    // closes the dialog with Escape.
    vttest::runCommand("(export DISPLAY=" + display
        + "; id=$(xdotool search --sync --onlyvisible --name 'マーカー' | head -n 1); sleep 1;"
          " touch '"
        + closed + "'; xdotool windowactivate --sync \"$id\" key Escape) >/dev/null 2>&1 &");
    const batch_run::Outcome o = runMacroOnScreen(display, script, "Held");
    std::ifstream in(printed, std::ios::binary);
    std::string out;
    // The output window saves its lines with CR LF.
    for (auto c = std::istreambuf_iterator<char>(in); c != std::istreambuf_iterator<char>(); ++c)
        if (*c != '\r')
            out += *c;
    std::fprintf(stderr, "the macro on the screen (status %d): %s%s\n", o.status, out.c_str(), o.err.c_str());
    if (o.status != 0)
        run.fail("the program did not end well");
    // The mark was there when the command answered: it waited for the
    // dialog to close.
    if (out != "show 0\nclosed before True\n")
        run.fail("VtSCalShow(3) did not hold the macro until the marker dialog closed");
    vttest::runCommand("rm -rf '" + folder + "'");
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(MarkerDialogFromAMacroOnX11, HoldsTheMacroUntilClosed, macroHeldOnScreen)

} // namespace calscreen
