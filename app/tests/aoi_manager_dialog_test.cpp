// The AOI manager dialog on an image window: a session of adds, a rename
// to a name with a double quote, a delete and a save through the dialog is
// recorded, and the recorded statements replayed headless give the same
// list file.
#include "ksedit.h"
#include "batch_run.h"
#include "file_text.h"
#include "request_fixture.h"
#include "requests/state.h"
#include "requests/dispatch.h"
#include "ui/macromsg.h"
#include "vtmcall32.h"

#include "vtaoi32.h"
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class AoiManagerDialog : public ImageWindowRequestFixture {
protected:
    void TearDown() override
    {
        if (HWND d = managerDialog())
            DestroyWindow(d);
        vtsys::harness::setFileDialogResponder(nullptr);
        // The list is the process's: the next test starts with none.
        AoiSaveToFile(frame);
        ImageWindowRequestFixture::TearDown();
    }
    static HWND managerDialog() { return FindWindow(nullptr, "AOI マネージャ"); }
    // The window's AOI as the outline tracker sets it when a drag that drew
    // a new shape ends, which records the statements that make it again
    // (not a move, whatever drag an earlier test left begun).
    void setShape(short type, int l, int t, int r, int b)
    {
        Requests().aoiMoveState = 1;
        SetWindowAoiType(view, type);
        RECT box {l, t, r, b};
        send(REQ_SET_AOI, &box);
    }
    void click(HWND dialog, int id, int code = BN_CLICKED)
    {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    void select(HWND dialog, int index)
    {
        SendDlgItemMessage(dialog, 101, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        click(dialog, 101, LBN_SELCHANGE);
    }
    std::vector<std::string> listed(HWND dialog)
    {
        std::vector<std::string> names;
        const auto n = SendDlgItemMessage(dialog, 101, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64] = {};
            SendDlgItemMessage(dialog, 101, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            names.emplace_back(text);
        }
        return names;
    }
};

TEST_F(AoiManagerDialog, ASessionRecordedThroughTheDialogReplaysToTheSameList)
{
    std::string folder = batch_run::dataFolder() + "aoimgr-session";
    mkdir(folder.c_str(), 0700);
    for (const char* sub : {"/config", "/data"})
        mkdir((folder + sub).c_str(), 0700);
    const std::string saved = folder + "/session.aoi";
    unlink(saved.c_str());
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& shown) {
        return shown.save ? std::vector<std::string> {saved} : std::vector<std::string> {};
    });

    SetRecordingFlag(1);
    ResetStatementBuffer();
    ASSERT_EQ(AoiManager(frame), 1);
    HWND dialog = managerDialog();
    ASSERT_NE(dialog, nullptr);
    setShape(2, 10, 20, 30, 40);
    click(dialog, 102); // Add: Ellipse1
    setShape(1, 1, 2, 50, 40);
    click(dialog, 102); // Add: Rectangle1
    setShape(2, 5, 6, 7, 8);
    click(dialog, 102); // Add: Ellipse2
    EXPECT_EQ(listed(dialog), (std::vector<std::string> {"Ellipse2", "Rectangle1", "Ellipse1"}));
    // Rename Rectangle1 to a name with a double quote in it.
    select(dialog, 1);
    // The name field is a text field of the numeric edit class: the new
    // name typed, the end of the typing (as Enter or leaving the field
    // reports it) renames.
    SendDlgItemMessage(dialog, 104, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>("r\"q"));
    click(dialog, 104, KSN_EDITEND);
    // Delete Ellipse2, put Ellipse1 on the image, save.
    select(dialog, 0);
    click(dialog, 103);
    EXPECT_EQ(listed(dialog), (std::vector<std::string> {"r\"q", "Ellipse1"}));
    select(dialog, 1);
    click(dialog, 105);
    click(dialog, 106);
    click(dialog, IDOK);
    EXPECT_EQ(managerDialog(), nullptr);
    SetRecordingFlag(0);

    const std::string recorded = RecordedText();
    for (const char* statement :
        {"VtAoiManager(AOISHOWDLG, \"\")", "VtAoiManager(AOIADD, \"Ellipse1\")", "VtAoiManager(AOIADD, \"Rectangle1\")",
            "VtAoiChangeName(\"Rectangle1\", \"r\"\"q\")", "VtAoiManager(AOIDELETE, \"Ellipse2\")",
            "VtAoiManager(AOISET, \"Ellipse1\")", "VtAoiManager(AOIHIDEDLG, \"\")"})
        EXPECT_NE(recorded.find(statement), std::string::npos) << statement << "\n" << recorded;
    EXPECT_NE(recorded.find("VtAoiManager(AOISAVE, \"" + saved + "\")"), std::string::npos) << recorded;
    const std::string expected = "Rectangle 0 2 r\"q 1 2 50 40\r\nEllipse 0 2 Ellipse1 10 20 30 40\r\n";
    ASSERT_EQ(readFile(saved), expected);
    unlink(saved.c_str());

    // Replayed headless on an image of the same size: the same list file.
    const std::string script = folder + "/replay.vtm";
    batch_run::writeText(script,
        "Sub Main()\r\n Dim ret As Long, doc As Long\r\n doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n" + recorded
            + " Print \"replayed\"\r\nEnd Sub\r\n");
    batch_run::Process p("VTWIN32", {"--headless", "-S", script, "-M", "Main"},
        {"XDG_DATA_HOME=" + folder + "/data", "XDG_CONFIG_HOME=" + folder + "/config"});
    EXPECT_EQ(p.wait(), 0) << p.output();
    EXPECT_NE(p.output().find("replayed"), std::string::npos) << p.output();
    EXPECT_EQ(readFile(saved), expected) << p.output() << "\nreplayed:\n" << recorded;
}

// A macro that deletes "a" while the dialog is open takes "a" out of the
// dialog's list too, not the first item that begins with "a" in any case.
TEST_F(AoiManagerDialog, AMacroDeletesTheEntryOfExactlyThatNameFromTheOpenDialog)
{
    SetMacroCommandHandler(&DispatchMacroCommand);
    ASSERT_EQ(AoiManager(frame), 1);
    HWND dialog = managerDialog();
    ASSERT_NE(dialog, nullptr);
    auto command = [&](int action, const char* text) {
        MacroCommandArgs args {};
        args.argCount = 2;
        args.values[0] = action;
        args.values[1] = reinterpret_cast<LONG_PTR>(text);
        return SendMessage(frame, MSG_MACRO_COMMAND, 2050, reinterpret_cast<LPARAM>(&args));
    };
    setShape(2, 10, 20, 30, 40);
    EXPECT_EQ(command(1, "a"), 0);
    setShape(1, 1, 2, 3, 4);
    EXPECT_EQ(command(1, "AB"), 0);
    EXPECT_EQ(command(1, "ab"), 0);
    EXPECT_EQ(listed(dialog), (std::vector<std::string> {"ab", "AB", "a"}));
    EXPECT_EQ(command(0, "a"), 0);
    EXPECT_EQ(listed(dialog), (std::vector<std::string> {"ab", "AB"}));
    EXPECT_EQ(command(0, "A"), -2);
    EXPECT_EQ(listed(dialog), (std::vector<std::string> {"ab", "AB"}));
    EXPECT_EQ(command(0, ""), 0);
    EXPECT_EQ(listed(dialog), std::vector<std::string> {});
    SetMacroCommandHandler(nullptr);
}

TEST_F(AoiManagerDialog, TheNameFieldHasTheKeysAgainWhenTheManagerIsActiveAgain)
{
    ASSERT_EQ(AoiManager(frame), 1);
    HWND dialog = managerDialog();
    ASSERT_NE(dialog, nullptr);
    HWND name = GetNextDlgTabItem(dialog, nullptr, FALSE);
    ASSERT_NE(name, nullptr);
    SetActiveWindow(dialog);
    // The field hands the keys to its own edit.
    auto inName = [&](HWND h) { return h && (h == name || IsChild(name, h)); };
    SetFocus(name);
    ASSERT_TRUE(inName(GetFocus()));
    // Another window takes the activation and gives it back: Enter typed
    // now must reach the field, not the dialog's close button.
    SendMessage(dialog, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(frame));
    SetFocus(frame);
    SendMessage(dialog, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(frame));
    EXPECT_TRUE(inName(GetFocus())) << GetFocus() << " has the keys, not the name field " << name;
}

} // namespace
