// A stop signal (SIGTERM) while the colour editor is open on the screen,
// from the palette editor a macro opened: the program answers both dialogs
// as Escape would and ends; the macro file is as it was and the user's
// data folder gains only the recovery copy of the unsaved image (what any
// stop signal keeps of modified images).  The program runs as the user runs it, on an X server with a
// window manager, driven with xdotool.  Skipped when Xvfb, xwd, openbox or
// xdotool is not installed.
#include "x11_fixture.h"
#include "folder_files.h"

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// Every file below the folder but the recovery folder.
std::map<std::string, std::string> filesKept(const std::string& folder)
{
    return filesBelow(folder, "/Recovery/");
}

class PickSignalScreen : public X11DrivenScreen { };

TEST_F(PickSignalScreen, AStopSignalWhileTheColourEditorIsOpenEndsTheProgramAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string script = m_folder + "/pick.vtm";
    // Written as the program writes macros (Option Explicit, Debug.Print),
    // which it would otherwise bring up to date in the file at its end.
    const std::string text
        = "Option Explicit\r\nDeclare Function VtTemplateMode Lib \"VTMCALL32\" (ByVal mode As Integer) As Long\r\n"
          "Sub Main()\r\n Dim r As Long, doc As Long\r\n"
          " doc = VtWsCreate(64, 32, 72, IMC_RGB)\r\n r = VtWsConvertToPaletteMColor()\r\n"
          " r = VtTemplateMode(1)\r\n"
          " Debug.Print \"palette \" & CStr(VtPalShow(2))\r\n"
          " r = VtTemplateMode(0)\r\n"
          " Debug.Print \"end\"\r\nEnd Sub\r\n";
    std::ofstream(script, std::ios::binary) << text;
    startProgram(m_display, {"-S", script, "-M", "Main"});

    const TopWindow palette = waitForTitle("ﾊﾟﾚｯﾄ", 30s);
    ASSERT_FALSE(palette.id.empty()) << readFile(m_folder + "/program.log");
    // A double click on a cell of the grid opens the colour editor.
    xdo("mousemove --window " + palette.id + " 40 60 click --repeat 2 --delay 120 1");
    const TopWindow editor = waitForTitle("選択中の色を編集", 10s);
    ASSERT_FALSE(editor.id.empty()) << readFile(m_folder + "/program.log");
    keepScreenshot(editor.id, "pick-editor-before-signal");

    const auto dataBefore = filesKept(m_folder + "/data");
    ASSERT_EQ(kill(m_program.pid, SIGTERM), 0);
    const int status = m_program.wait(20s);
    ASSERT_NE(status, -1) << "the program did not end after the stop signal\n" << readFile(m_folder + "/program.log");
    EXPECT_TRUE(WIFEXITED(status)) << status;
    if (WIFEXITED(status))
        std::fprintf(stderr, "exit status %d\n", WEXITSTATUS(status));
    EXPECT_TRUE(filesKept(m_folder + "/data") == dataBefore) << readFile(m_folder + "/program.log");
    EXPECT_TRUE(readFile(script) == text) << readFile(script);
}

// The colour editor open from the picker (a modeless window) refuses the
// close of the program while the user could still go on with it; a stop
// signal is no user's: it ends the editor as Escape would and the program
// with it.
TEST_F(PickSignalScreen, AStopSignalWhileTheEditorIsOpenFromThePickerIsNotRefused)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string script = m_folder + "/picker.vtm";
    const std::string text = "Option Explicit\r\n"
                             "Declare Function VtTemplateMode Lib \"VTMCALL32\" (ByVal mode As Integer) As Long\r\n"
                             "Sub Main()\r\n Dim r As Long, doc As Long\r\n"
                             " doc = VtWsCreate(64, 32, 72, IMC_RGB)\r\n"
                             " r = VtTemplateMode(1)\r\n r = VtPalShow(1)\r\n r = VtTemplateMode(0)\r\n"
                             " r = VtMacroStop(\"Pick a colour\", 0)\r\n"
                             "End Sub\r\n";
    std::ofstream(script, std::ios::binary) << text;
    startProgram(m_display, {"-S", script, "-M", "Main"});
    const TopWindow picker = waitForTitle("色", 30s);
    ASSERT_FALSE(picker.id.empty()) << readFile(m_folder + "/program.log");
    xdo("mousemove --window " + picker.id + " 40 50 click --repeat 2 --delay 120 1");
    const TopWindow editor = waitForTitle("選択中の色を編集", 10s);
    ASSERT_FALSE(editor.id.empty()) << readFile(m_folder + "/program.log");

    ASSERT_EQ(kill(m_program.pid, SIGTERM), 0);
    const int status = m_program.wait(20s);
    ASSERT_NE(status, -1) << "the stop signal was refused\n" << readFile(m_folder + "/program.log");
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_TRUE(readFile(script) == text) << readFile(script);
}

} // namespace
