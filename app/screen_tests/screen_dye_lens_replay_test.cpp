// The statements the dye and lens managers record when the user ends them
// with OK (VtDyeSelect("name"); vtStrFixed = "name" and
// VtLensSelect(vtStrFixed)) replayed by a macro on a real X server with a
// window manager: each manager comes up on the screen at the recorded name
// and waits for the user, who ends it with Enter; the macro then goes on
// with the name the user confirmed.  Skipped when Xvfb, xwd, openbox or
// xdotool is not installed.
#include "x11_fixture.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

class DyeLensReplayScreen : public X11DrivenScreen { };

TEST_F(DyeLensReplayScreen, RecordedSelectStatementsBringTheManagersUpForTheUser)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string dyes = m_folder + "/dyes/", lenses = m_folder + "/lenses/";
    mkdir(dyes.c_str(), 0700);
    mkdir(lenses.c_str(), 0700);
    std::ofstream(dyes + "Amber.vtd") << "[Definition]\r\nWavelength=610\r\nExcitationWavelength=580\r\n";
    std::ofstream(dyes + "T520.vtd") << "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n";
    std::ofstream(lenses + "Plan 10x.vtl")
        << "[LensDefinition]\r\nMagnification=10.000000\r\nNumericAperture=0.250000\r\nRefractiveIndex=1.000000\r\n";
    std::ofstream(lenses + "Water 40x.vtl")
        << "[LensDefinition]\r\nMagnification=40.000000\r\nNumericAperture=0.750000\r\nRefractiveIndex=1.333000\r\n";
    const std::string out = m_folder + "/replay.out";
    const std::string path = m_folder + "/replay.vtm";
    std::ofstream(path) << "Sub Main()\r\n Dim f As Integer, ret As Long, s As String\r\n"
                           " f = FreeFile\r\n Open \""
                        << out
                        << "\" For Output As #f\r\n"
                           " ret = VtDyeSetStr(\"\", DYE_FOLDER, \""
                        << dyes << "\")\r\n ret = VtLensSetStr(LENS_FOLDER, \"" << lenses
                        << "\")\r\n"
                           // As the managers record them.
                           " ret = VtDyeSelect(\"T520\")\r\n"
                           " Print #f, \"dye \" & CStr(ret)\r\n"
                           " vtStrFixed = \"Water 40x\"\r\n"
                           " ret = VtLensSelect(vtStrFixed)\r\n"
                           " s = vtStrFixed\r\n"
                           " If InStr(s, Chr$(0)) > 0 Then s = Left$(s, InStr(s, Chr$(0)) - 1)\r\n"
                           " Print #f, \"lens \" & CStr(ret) & \" \" & RTrim$(s)\r\n"
                           " Print #f, \"end\"\r\n Close #f\r\nEnd Sub\r\n";
    startProgram(m_display, {"-S", path, "-M", "Main"});

    // Each manager waits on the screen until the user ends it.
    for (const char* manager : {"Dye Manager", "Lens Manager"}) {
        SCOPED_TRACE(manager);
        ASSERT_FALSE(findWindow(manager, 30s).empty()) << readFile(m_folder + "/program.log");
        std::this_thread::sleep_for(1s);
        EXPECT_FALSE(findWindow(manager, 1s).empty()) << "the manager did not wait for the user";
        EXPECT_TRUE(findWindow("New Dye", 100ms).empty()) << "a dialog the user did not ask for came up";
        EXPECT_TRUE(findWindow("New Lens", 100ms).empty()) << "a dialog the user did not ask for came up";
        ASSERT_TRUE(waitActive(manager, 10s)) << activeTitle();
        xdo("key Return");
        EXPECT_TRUE(waitGone(manager, 10s)) << "Enter did not end the manager; the keys are in " << activeTitle();
    }
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (readFile(out).find("end\n") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(readFile(out), "dye 0\nlens 0 Water 40x\nend\n") << readFile(m_folder + "/program.log");
    // Nothing was written into the folders.
    EXPECT_FALSE(std::ifstream(dyes + "New Dye.vtd").good());
    EXPECT_FALSE(std::ifstream(lenses + "New Lens.vtl").good());
}

// The manager a macro opened on the screen is the user's: a question it
// asks (here whether to overwrite a dye of the name the user typed for a
// new one) comes up on the screen and is answered by the user, not said on
// the error output and answered No while the macro waits.
TEST_F(DyeLensReplayScreen, TheManagerAMacroOpenedAsksTheUserOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string dyes = m_folder + "/dyes/";
    mkdir(dyes.c_str(), 0700);
    std::ofstream(dyes + "Amber.vtd") << "[Definition]\r\nWavelength=610\r\nExcitationWavelength=580\r\n";
    std::ofstream(dyes + "T520.vtd") << "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n";
    const std::string out = m_folder + "/ask.out";
    const std::string path = m_folder + "/ask.vtm";
    std::ofstream(path) << "Sub Main()\r\n Dim f As Integer, ret As Long, s As String\r\n"
                           " f = FreeFile\r\n Open \""
                        << out << "\" For Output As #f\r\n ret = VtDyeSetStr(\"\", DYE_FOLDER, \"" << dyes
                        << "\")\r\n"
                           " s = \"T520\" & Space$(300)\r\n ret = VtDyeSelect(s)\r\n"
                           " If InStr(s, Chr$(0)) > 0 Then s = Left$(s, InStr(s, Chr$(0)) - 1)\r\n"
                           " Print #f, \"dye \" & CStr(ret) & \" \" & RTrim$(s)\r\n"
                           " Print #f, \"end\"\r\n Close #f\r\nEnd Sub\r\n";
    startProgram(m_display, {"-S", path, "-M", "Main"});
    ASSERT_FALSE(findWindow("Dye Manager", 30s).empty()) << readFile(m_folder + "/program.log");
    ASSERT_TRUE(waitActive("Dye Manager", 10s)) << activeTitle();
    // From the dye list, Tab reaches the Add button.
    xdo("key Tab space");
    ASSERT_TRUE(waitActive("New Dye", 10s)) << activeTitle();
    xdo("type Amber");
    xdo("key Return");
    // The question is a second window titled as the new-dye dialog.
    const TopWindow box = waitFor(
        [&](const TopWindow& w) {
            int titled = 0;
            for (const TopWindow& each : windows())
                titled += each.title == "New Dye" ? 1 : 0;
            return w.title == "New Dye" && titled >= 2;
        },
        10s);
    EXPECT_FALSE(box.id.empty()) << "no question came up\n" << readFile(m_folder + "/program.log");
    EXPECT_EQ(readFile(m_folder + "/program.log").find("exists already"), std::string::npos)
        << readFile(m_folder + "/program.log");
    if (box.id.empty())
        return;
    // Yes: the dye is overwritten and becomes the manager's; back in the
    // dye list (the keys are still on Add), Enter takes it.
    xdo("key Return");
    ASSERT_TRUE(waitActive("Dye Manager", 10s)) << activeTitle();
    xdo("key shift+Tab Return");
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (readFile(out).find("end\n") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(readFile(out), "dye 0 Amber\nend\n") << readFile(m_folder + "/program.log");
}

} // namespace
