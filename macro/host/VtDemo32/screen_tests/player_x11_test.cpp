// The macro player on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// the player window over the program's frame with a list of five macros in
// two categories, an entry selected with its description; the Playing window
// while two macros play; the choice of one overview when the combined page
// cannot be written.  Read back with xwd and kept as demo-screens/demo-player.png,
// demo-playing.png and demo-select-overview.png under the build's bin folder
// (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped when Xvfb, xwd,
// xwininfo or openbox is not installed.
#include "tool_screen.h"

#include "model/script.h"
#include "vtbas32.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace demoscreen {

using namespace toolscreen;

CORIMG gradient()
{
    return greyImage(240, 180, [](int x, int y) { return (x + y) / 2; });
}

HWND windowWith(int id)
{
    struct Search {
        int id;
        HWND found;
    } search {id, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (GetDlgItem(w, s->id) && IsWindowVisible(w)) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every visible control inside the window; the window shows text.
void checkLayout(ToolScreenBase& run, HWND window, const vttest::XwdPicture& pic, const char* what)
{
    const RECT placed = screenRect(window);
    if (darkPixels(pic, placed) < 300)
        run.fail(what);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const RECT r = screenRect(child);
        if (r.left < placed.left || r.top < placed.top || r.right > placed.right || r.bottom > placed.bottom)
            run.fail("a control reaches beyond its window");
    }
}

struct PlayShot {
    ToolScreenBase* run = nullptr;
    bool shot = false;
};
PlayShot g_playShot;

void CALLBACK shootPlaying(HWND, UINT, UINT_PTR, DWORD)
{
    HWND playing = windowWith(2008);
    if (!playing || g_playShot.shot || !g_playShot.run)
        return;
    char text[300] = {};
    GetDlgItemText(playing, 2017, text, sizeof text);
    if (!*text)
        return;
    g_playShot.shot = true;
    moveTo(playing, 430, 330);
    vttest::settle(6);
    vttest::XwdPicture pic;
    if (g_playShot.run->shoot("demo-playing", pic))
        checkLayout(*g_playShot.run, playing, pic, "the Playing window shows no text");
}

int showPlayer(const std::string& display)
{
    ToolScreenBase run(display, std::string(VTDEMO32_BIN_DIR) + "/demo-screens");
    if (const int code = run.openWith(&gradient, "VtDemo32"))
        return code;
    InitScripts(run.frame);
    const std::string folder = "/tmp/vtdemo-screen-" + std::to_string(getpid());
    const std::string script = folder + "/play.vtm";
    write(script,
        "Option Explicit\r\nSub Show1()\r\n Dim t As Single\r\n t = Timer\r\n Do While Timer < t + 0.5\r\n"
        "  DoEvents\r\n Loop\r\nEnd Sub\r\nSub Show2()\r\n Show1\r\nEnd Sub\r\n");
    write(folder + "/lists/Demonstrations.mpl",
        ":description\nDemonstrations of the program\n:categories\nCells\tMacros about cells and nuclei\n:list\n"
            + script + "\tShow1\t0\tCounts the cells of a smear\\nand measures their areas.\n" + script
            + "\tShow2\tCells\tOutlines each nucleus.\n" + script + "\tIndustrial demo\t1\tMeasures grains.\n" + script
            + "\tDisplay demo\t2\tPseudo-colour tables.\n" + script + "\tCalibrate\t4\tA macro tool.\n");
    if (SettingHandle* s = OpenSetting(run.frame, 1, KEY_ALL_ACCESS)) {
        SetSettingString("Demos", "MacroListPath", (folder + "/lists").c_str(), s);
        SetSettingInt("Demos", "DemoFilter", 3, s);
        CloseSetting(s);
    }
    auto entry = run.lookUp<InterfaceFunctionProc>("InterfaceFunction");
    if (!entry || entry(nullptr, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 5;
    HWND player = windowWith(201);
    if (!player)
        return 6;
    moveTo(player, 430, 10);
    HWND list = GetDlgItem(player, 201);
    SendMessage(list, LB_SETSEL, TRUE, 0);
    SendMessage(player, WM_COMMAND, MAKEWPARAM(201, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    vttest::settle(8);
    vttest::XwdPicture pic;
    if (run.shoot("demo-player", pic)) {
        checkLayout(run, player, pic, "the player window shows no text");
        if (darkPixels(pic, screenRect(GetDlgItem(player, 2018))) < 80)
            run.fail("the description box shows no text");
        if (darkPixels(pic, screenRect(list)) < 80)
            run.fail("the macro list shows no names");
    }

    // Two macros: the Playing window names the running one.
    SendMessage(list, LB_SETSEL, TRUE, 1);
    SendMessage(player, WM_COMMAND, MAKEWPARAM(201, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    g_playShot = {&run, false};
    const UINT_PTR timer = SetTimer(run.frame, 91, 50, &shootPlaying);
    SendMessage(player, WM_COMMAND, MAKEWPARAM(2010, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(player, 2010)));
    KillTimer(run.frame, timer);
    if (!g_playShot.shot)
        run.fail("the Playing window did not show while two macros played");
    g_playShot = {};

    // Two lists with pages and no template: the choice of one.
    const std::string program = testBinaryFolder();
    const std::string a = "vtdemo-screen-a-" + std::to_string(getpid());
    const std::string b = "vtdemo-screen-b-" + std::to_string(getpid());
    write(folder + "/lists/" + a + ".mpl", "x\ty\t0\tz\n");
    write(folder + "/lists/" + b + ".mpl", "x\ty\t0\tz\n");
    write(program + "Help/" + a + ".html", "<html></html>");
    write(program + "Help/" + b + ".html", "<html></html>");
    // The combined page cannot be written where a folder of its name
    // stands: the choice comes up (and no browser is started).
    const std::string generated = program + "Help/VTXMultipleMacroOverview.html";
    const bool blocked = std::filesystem::create_directory(generated);
    VtDemoSet(2, 0, (folder + "/lists").c_str());
    if (blocked) {
        player = windowWith(201);
        const bool shown = run.showModal("Select overview", "demo-select-overview", POINT {430, 330}, IDCANCEL, [&] {
            SendMessage(
                player, WM_COMMAND, MAKEWPARAM(2015, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(player, 2015)));
        });
        if (!shown)
            run.fail("the choice of one overview did not come up");
    }
    if (blocked)
        std::filesystem::remove(generated);
    std::filesystem::remove(program + "Help/" + a + ".html");
    std::filesystem::remove(program + "Help/" + b + ".html");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run.result();
}

class DemoPlayerOnX11 : public vttest::ManagedScreenTest { };

TEST_F(DemoPlayerOnX11, PlayerPlayingWindowAndTheChoiceOfAnOverview)
{
    runInOwnProcess(showPlayer);
}

} // namespace demoscreen
