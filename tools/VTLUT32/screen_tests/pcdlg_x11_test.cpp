// The pseudo-colour dialogs on a real X server (Xvfb with openbox), used as
// a person uses them: the division count and the limits typed into their
// fields, a custom spread edited in the colour-spread editor, a division
// chosen by dragging on the division bar and edited in the division editor
// by keyboard (values typed, Tab from field to field, Enter for OK) and by
// mouse (its range dragged), a second editing left with Escape, and OK.
// The table the dialogs left on the image is numpy.digitize of their
// pseudo-colour; what they recorded is replayed headless on a copy of the
// image and on the screen in a program of its own, and both give the same
// table.  Pictures of the three dialogs and of the replayed image are kept
// under pc-screens/ in the build's bin folder (or VT_SCREENSHOT_DIR) for a
// person to look at.  Skipped without Xvfb, xwd, xwininfo, openbox or
// xdotool.
#include "tool_screen.h"

#include "batch_run.h"
#include "ksedit.h"
#include "pcdlg.h"

#include "vtproto/appmsg.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace pcscreen {

using namespace toolscreen;

constexpr int kWidth = 256, kHeight = 96;
using Probe = int(WINAPI*)(vtlut::PcDialogProbe*, const char*);

CORIMG gradient()
{
    return greyImage(kWidth, kHeight, [](int x, int) { return x; });
}

void xdo(const std::string& display, const std::string& args)
{
    vttest::runCommand("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1");
    vttest::settle(10);
}

// A key sent now and left for the loop of the dialog under the keys to
// take (a dialog hands Enter, Escape and Tab to itself only from its own
// loop).
void keyLater(const std::string& display, const std::string& key)
{
    vttest::runCommand("DISPLAY=" + display + " xdotool key " + key + " >/dev/null 2>&1");
}

POINT centreOf(HWND window)
{
    const RECT r = screenRect(window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string at(POINT p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

void clickOn(const std::string& display, HWND window)
{
    xdo(display, "mousemove " + at(centreOf(window)) + " click 1");
}

HWND innerEdit(HWND dialog, int id)
{
    return reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, KSM_GETEDIT, 0, 0));
}

// A value typed into a numeric field: a click into it, its text selected,
// the digits typed.
void typeInto(const std::string& display, HWND dialog, int id, const std::string& text)
{
    clickOn(display, innerEdit(dialog, id));
    SendDlgItemMessage(dialog, id, KSM_SETSEL, 0, -1);
    xdo(display, "type " + text);
}

// A client point of the dialog on the screen.
POINT onScreen(HWND dialog, int x, int y)
{
    POINT p {x, y};
    ClientToScreen(dialog, &p);
    return p;
}

// The window titled `caption` alone (xwd -id), kept as the picture
// `name`; a failure of the run when it cannot be read back.
void shootWindow(ToolScreenBase& run, const char* caption, const char* name)
{
    vttest::settle(10);
    std::string id = vttest::runCommand(
        "DISPLAY=" + run.display() + " xdotool search --onlyvisible --name '" + caption + "' 2>/dev/null | tail -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    vttest::XwdPicture pic;
    std::string path;
    if (id.empty()
        || !vttest::readXwd(vttest::runCommand("xwd -display " + run.display() + " -silent -frame -id " + id), pic)
        || !savePicture(pic, binFolder() + "/pc-screens", name, &path)) {
        run.fail("a dialog's window could not be read back");
        return;
    }
    std::fprintf(stderr, "picture: %s (%d x %d)\n", path.c_str(), pic.width, pic.height);
}

std::vector<uint8_t> imageTable(CORIMG image)
{
    void* table = nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, COR_TAG_LUT_PTR, &size) != 0 || size != LONG(sizeof table)
        || CorImgGetData(image, COR_TAG_LUT_PTR, &table) != 0 || !table)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(table);
    return std::vector<uint8_t>(bytes, bytes + 768);
}

std::string readText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The screen x of level `level` of a range control's track, and the row of
// its handles' upper parts, as the control lays itself out (its track
// inset by a handle, the travel by half a thumb).
POINT handlePoint(HWND slider, int level)
{
    RECT client {};
    GetClientRect(slider, &client);
    const int width = client.right, height = client.bottom;
    const int t = std::max(1, std::min(height, width / 4));
    const int k = 2 * t / 9;
    const int r = k > 4 ? 2 * k / 3 : k;
    const int p0 = k + r, p1 = std::max(p0, width - k - r);
    POINT p {p0 + static_cast<int>(level / 255.0 * (p1 - p0) + 0.5), std::max(0, k / 2)};
    ClientToScreen(slider, &p);
    return p;
}

const char* kOracle = R"PY(
import sys
import numpy as np
import tifffile

folder = sys.argv[1]
if sys.argv[2] == 'write':
    tifffile.imwrite(folder + 'before.tif', np.tile(np.arange(256, dtype=np.uint8), (96, 1)))
    sys.exit(0)

def table_of(path):
    f = open(path, 'rb').read()
    n, low, up = np.frombuffer(f[26:32], dtype='<i2')
    b = np.frombuffer(f[32:32 + 2 * n], dtype='<i2').astype(int)
    c = np.frombuffer(f[32 + 2 * n:32 + 5 * n], dtype=np.uint8).reshape(3, n)
    t = np.tile(np.arange(256), (3, 1))
    d = np.arange(low, up + 1)
    j = np.minimum(np.digitize(d, b, right=True), n - 1)
    t[:, low:up + 1] = c[:, j]
    return t.astype(np.uint8).reshape(-1), n, low, up

shown = np.frombuffer(open(folder + 'table.bin', 'rb').read(), dtype=np.uint8)
for name in sys.argv[3:]:
    t, n, low, up = table_of(folder + name)
    if not np.array_equal(t, shown):
        print(name, 'differs at', np.count_nonzero(t != shown), 'entries', n, low, up)
        sys.exit(0)
print('ok')
)PY";

bool oraclePresent()
{
    return std::system("/usr/bin/python3 -c 'import tifffile, numpy' >/dev/null 2>&1") == 0;
}

std::string oracle(const std::string& folder, const std::string& files)
{
    const std::string result = folder + "oracle.out";
    std::system(
        ("/usr/bin/python3 '" + folder + "oracle.py' '" + folder + "' compare " + files + " > '" + result + "' 2>&1")
            .c_str());
    return readText(result);
}

// The replay on the screen: the program started on the display with the
// macro, until the macro has saved its pseudo-colour; the screen kept as
// a picture then, and the program ended.
bool replayOnScreen(ToolScreenBase& run, const std::string& folder, const std::string& script, const std::string& psc)
{
    for (const char* sub : {"screen-home", "screen-home/config", "screen-home/data", "screen-home/runtime"})
        mkdir((folder + sub).c_str(), 0700);
    const std::string home = folder + "screen-home";
    // The program on the screen: the screen backend (the tests' own
    // environment asks for the headless one), a home of its own.
    const std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_DATA_HOME=" + home + "/data", "XDG_RUNTIME_DIR=" + home + "/runtime", "DISPLAY=" + run.display(),
        "QT_QPA_PLATFORM=xcb", "VISTREL_BACKEND="};
    FILE* log = std::fopen((folder + "screen-replay.log").c_str(), "w");
    if (!log)
        return false;
    // The test's own frame out of the way of the program's windows.
    ShowWindow(run.frame, SW_HIDE);
    vttest::settle(20);
    const pid_t pid = batch_run::spawnProgram("VTWIN32", {"-S", script, "-M", "Replay"}, fileno(log), fileno(log), env);
    bool saved = false, answered = false;
    for (int i = 0; i < 300 && pid > 0 && !saved; ++i) {
        vttest::settle(10);
        std::ifstream f(psc, std::ios::binary);
        saved = f.good() && f.seekg(0, std::ios::end).tellg() > 40;
        // A new user's first start asks for a menu: the offered one taken.
        if (!answered && i % 10 == 0
            && vttest::runCommand("xwininfo -display " + run.display() + " -root -tree 2>/dev/null")
                    .find("\"Select Menu\"")
                != std::string::npos) {
            vttest::settle(30);
            vttest::runCommand("DISPLAY=" + run.display() + " xdotool search --name 'Select Menu' windowactivate --sync"
                + " key Return >/dev/null 2>&1");
            answered = true;
        }
    }
    if (saved) {
        // The program's image window, titled by the copy's name, on the
        // screen.
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            up = vttest::runCommand("xwininfo -display " + run.display() + " -root -tree 2>/dev/null").find("before")
                != std::string::npos;
            vttest::settle(10);
        }
        if (!up)
            run.fail("the replay's image window did not come up on the screen");
        vttest::settle(50);
        vttest::XwdPicture pic;
        run.shoot("pc-replay-on-screen", pic);
    }
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended)
                vttest::settle(5);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    std::fclose(log);
    ShowWindow(run.frame, SW_SHOW);
    return saved;
}

int dialogsOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/pc-screens");
    if (const int code = run.openWith(&gradient, "VTLUT32", SIZE {520, 330}))
        return code;
    if (!run.entry)
        return 6;
    const auto probeOf = run.lookUp<Probe>("PcDialogProbeForTest");
    if (!probeOf)
        return 7;
    auto probe = [&] {
        vtlut::PcDialogProbe p {};
        probeOf(&p, nullptr);
        return p;
    };
    char dataPath[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(run.frame, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(dataPath));
    std::string lastPsc = dataPath;
    if (!lastPsc.empty() && lastPsc.back() != '/')
        lastPsc += '/';
    lastPsc += "last.psc";
    std::remove(lastPsc.c_str());
    SetRecordingFlag(1);
    ResetStatementBuffer();

    vttest::XwdPicture pic;
    bool shown = false, spreadShown = false;
    int editorPasses = 0;
    int draggedTo = 0, boundaryAfterDrag = 0, redAfterEscape = -1;
    std::string recordedInEditor;
    std::function<void(HWND)> driveEditor = [&](HWND editor) {
        ++editorPasses;
        moveTo(editor, 530, 360);
        vttest::settle(10);
        if (editorPasses == 1) {
            run.shoot("pc-division-editor", pic);
            checkLayout(run, editor, pic);
            // Keyboard: red typed, Tab, green typed, Tab.
            typeInto(display, editor, vtlut::kPeRed, "250");
            xdo(display, "key Tab");
            SendDlgItemMessage(editor, vtlut::kPeGreen, KSM_SETSEL, 0, -1);
            xdo(display, "type 40");
            xdo(display, "key Tab");
            // Mouse: the range's upper handle dragged to level 150.
            HWND slider = GetDlgItem(editor, vtlut::kPeRange);
            double end = 0;
            SendMessage(slider, KSSM_GETRANGEEND, 0, reinterpret_cast<LPARAM>(&end));
            const POINT from = handlePoint(slider, static_cast<int>(end));
            xdo(display, "mousemove " + std::to_string(from.x + 2) + " " + std::to_string(from.y) + " mousedown 1");
            for (int level : {110, 130, 150}) {
                const POINT p = handlePoint(slider, level);
                xdo(display, "mousemove " + at(p));
            }
            xdo(display, "mouseup 1");
            SendMessage(slider, KSSM_GETRANGEEND, 0, reinterpret_cast<LPARAM>(&end));
            draggedTo = static_cast<int>(end);
            run.shoot("pc-division-editor-edited", pic);
            shootWindow(run, vtlut::kPcEditorCaption, "pc-division-editor-window");
            recordedInEditor = RecordedText();
            // Enter: OK (no field is being typed into).  The key is left
            // to the editor's own loop, which hands it to the dialog.
            keyLater(display, "Return");
        } else {
            typeInto(display, editor, vtlut::kPeRed, "7");
            xdo(display, "key Escape");  // the typing given up
            keyLater(display, "Escape"); // the editor cancelled
        }
    };
    pending = {vtlut::kPcCaption, [&](HWND dialog) {
                   shown = true;
                   moveTo(dialog, 530, 10);
                   vttest::settle(10);
                   run.shoot("pc-dialog-opened", pic);
                   checkLayout(run, dialog, pic);
                   typeInto(display, dialog, vtlut::kPcCount, "8");
                   xdo(display, "key Return");
                   typeInto(display, dialog, vtlut::kPcLower, "40");
                   xdo(display, "key Return");
                   typeInto(display, dialog, vtlut::kPcUpper, "220");
                   xdo(display, "key Return");
                   // The first custom spread, edited: hue clockwise.
                   SendDlgItemMessage(dialog, vtlut::kPcSpreadList, CB_SETCURSEL, 8, 0);
                   SendMessage(dialog, WM_COMMAND, MAKEWPARAM(vtlut::kPcSpreadList, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, vtlut::kPcSpreadList)));
                   pending = {vtlut::kPcSpreadCaption, [&](HWND spread) {
                                  spreadShown = true;
                                  moveTo(spread, 530, 360);
                                  vttest::settle(10);
                                  clickOn(display, GetDlgItem(spread, vtlut::kPsHueUp));
                                  run.shoot("pc-spread-editor", pic);
                                  shootWindow(run, vtlut::kPcSpreadCaption, "pc-spread-editor-window");
                                  checkLayout(run, spread, pic);
                                  clickOn(display, GetDlgItem(spread, IDOK));
                              }};
                   SetTimer(nullptr, 0, 100, onDialogUp);
                   clickOn(display, GetDlgItem(dialog, vtlut::kPcEditSpread));
                   for (int i = 0; i < 30 && !spreadShown; ++i)
                       vttest::settle(10);
                   UpdateWindow(dialog);
                   vttest::settle(10);
                   run.shoot("pc-dialog-eight", pic);

                   // A drag on the division bar from the first band to the
                   // third selects division 3.
                   vtlut::PcDialogProbe g = probe();
                   const int x = (g.divisionBar.left + g.divisionBar.right) / 2;
                   const int rows = g.divisionBar.bottom - g.divisionBar.top;
                   const POINT first = onScreen(dialog, x, g.divisionBar.bottom - rows / 16);
                   const POINT third = onScreen(dialog, x, g.divisionBar.bottom - rows * 5 / 16);
                   xdo(display, "mousemove " + at(first) + " mousedown 1");
                   xdo(display, "mousemove " + std::to_string(third.x) + " " + std::to_string((first.y + third.y) / 2));
                   xdo(display, "mousemove " + at(third) + " mouseup 1");
                   if (probe().state->currentDivision != 3)
                       run.fail("the drag on the division bar did not select division 3");
                   // A double-click there opens the division editor.
                   pending = {vtlut::kPcEditorCaption, driveEditor};
                   SetTimer(nullptr, 0, 100, onDialogUp);
                   xdo(display, "mousemove " + at(third) + " click --repeat 2 --delay 80 1");
                   for (int i = 0; i < 30 && editorPasses < 1; ++i)
                       vttest::settle(10);
                   boundaryAfterDrag = probe().state->boundaries[2];
                   // Again, left with Escape.
                   pending = {vtlut::kPcEditorCaption, driveEditor};
                   SetTimer(nullptr, 0, 100, onDialogUp);
                   clickOn(display, GetDlgItem(dialog, vtlut::kPcEditDivision));
                   for (int i = 0; i < 30 && editorPasses < 2; ++i)
                       vttest::settle(10);
                   redAfterEscape = probe().state->red[2];
                   UpdateWindow(dialog);
                   vttest::settle(10);
                   run.shoot("pc-dialog-edited", pic);
                   shootWindow(run, vtlut::kPcCaption, "pc-dialog-window");
                   clickOn(display, GetDlgItem(dialog, IDOK));
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    run.entry(run.tool, run.frame, 0, 0, 0, 201, nullptr);
    vttest::settle(10);
    if (!shown)
        run.fail("the pseudo-colour dialog did not come up");
    if (!spreadShown)
        run.fail("the colour-spread editor did not come up");
    if (editorPasses != 2)
        run.fail("the division editor did not come up twice");
    std::fprintf(stderr, "range dragged to %d, boundary 2 then %d, red after Escape %d\n", draggedTo, boundaryAfterDrag,
        redAfterEscape);
    if (draggedTo < 145 || draggedTo > 155 || boundaryAfterDrag != draggedTo)
        run.fail("the range drag did not move division 3's end to near 150");
    if (redAfterEscape != 250)
        run.fail("the division editor left with Escape changed the colour, or the first one did not set it");
    if (recordedInEditor.find("VtPcSetColor(") != std::string::npos)
        run.fail(("the division editor recorded before OK:\n" + recordedInEditor).c_str());
    const std::vector<uint8_t> table = imageTable(run.image);
    if (table.empty())
        run.fail("OK left no pseudo-colour on the image");
    const std::string recorded = RecordedText();
    std::fprintf(stderr, "recorded:\n%s\n", recorded.c_str());
    for (const std::string statement : {"VtPcShow(1)", "VtPcSetDivisions(8)", "VtPcSetRange(-1, 40, 255)",
             "VtPcSetRange(-1, 40, 220)", "VtPcSetColorSpread(8)", "VtPcDefineColorSpread(8, 0, 255, 2)",
             "VtPcSetColor(3, 250, ", "VtPcSetRange(3, "})
        if (recorded.find(statement) == std::string::npos) {
            std::fprintf(stderr, "missing: %s\n", statement.c_str());
            run.fail("a change made in the dialogs is not recorded");
        }
    if (recorded.find("VtPcSetColor(3, 7,") != std::string::npos)
        run.fail("the cancelled editing was recorded");

    if (!oraclePresent()) {
        std::fprintf(stderr, "tifffile or numpy missing: the replays are not compared\n");
        return run.result();
    }
    const std::string folder = batch_run::dataFolder() + "pc-replay/";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    batch_run::writeText(folder + "oracle.py", kOracle);
    std::ofstream(folder + "table.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    std::system(("cp '" + lastPsc + "' '" + folder + "dialog.psc'").c_str());
    std::system(("/usr/bin/python3 '" + folder + "oracle.py' '" + folder + "' write").c_str());
    // The replays start as the dialog did, without last settings.
    std::remove(lastPsc.c_str());
    auto replay = [&](const std::string& psc) {
        return "Sub Replay()\r\n Dim ret As Long, doc As Long\r\n doc = VtWsLoad(\"" + folder
            + "before.tif\", \"tif\")\r\n" + batch_run::macroLines(recorded) + " Show \"save\", VtPcSave(\"" + folder
            + psc + "\")\r\nEnd Sub\r\n";
    };
    const batch_run::Outcome o = batch_run::runMacro("Replay", replay("headless.psc"));
    std::fprintf(stderr, "replayed headless: %s%s\n", o.out.c_str(), o.err.c_str());
    if (o.out.find("save 0") == std::string::npos)
        run.fail("the headless replay did not save its pseudo-colour");
    const std::string script = folder + "screen.vtm";
    batch_run::writeText(script,
        "Sub Show(ByVal label As String, ByVal v As Long)\r\n Print label & \" \" & CStr(v)\r\nEnd Sub\r\n"
            + replay("screen.psc"));
    if (!replayOnScreen(run, folder, script, folder + "screen.psc"))
        run.fail("the replay on the screen did not save its pseudo-colour");
    const std::string verdict = oracle(folder, "dialog.psc headless.psc screen.psc");
    std::fprintf(stderr, "oracle: %s", verdict.c_str());
    if (verdict != "ok\n")
        run.fail("the dialog's table is not numpy.digitize of its pseudo-colour, or a replay differs");
    return run.result();
}

TOOL_SCREEN_TEST(PseudoColourDialogsOnX11, UsedByMouseAndKeyboardRecordedAndReplayed, dialogsOnScreen)

} // namespace pcscreen
