// The preference sheet (command 3004) driven headless as a user would:
// pages chosen by their tabs, boxes clicked, values typed, Apply, OK and
// Cancel pressed; the toolbar page's macro buttons against a menu file.
#include "ui/preferences.h"

#include "frame_fixture.h"
#include "model/record_buffer.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/script.h"
#include "model/settings.h"
#include "model/state.h"
#include "model/strings_app.h"

#include <appfw/dialog.h>
#include <vtproto/appmsg.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtutil/placement.h>
#include <vtutil/settings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace preferences_test {

namespace {

namespace fs = std::filesystem;
namespace harness = vtsys::harness;

constexpr const char* kSelectMacroTitle = "Select Macro";

std::string caption(HWND window)
{
    char text[300] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

std::string textOf(HWND dialog, int id)
{
    char text[600] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

std::vector<std::string> listLines(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> out;
    const LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[600] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> comboItems(HWND dialog, int id)
{
    HWND combo = GetDlgItem(dialog, id);
    std::vector<std::string> out;
    const LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[300] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

bool isChecked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void click(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(IsWindowEnabled(button)) << id;
    SendMessage(button, BM_CLICK, 0, 0);
    harness::pumpPending();
}

// Picks an item of a drop-down list as the user would: the selection, then
// the notification to the owner.
void choose(HWND dialog, int id, int index)
{
    HWND combo = GetDlgItem(dialog, id);
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    harness::pumpPending();
}

void selectLine(HWND dialog, int id, int index)
{
    HWND list = GetDlgItem(dialog, id);
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    harness::pumpPending();
}

// The page at `index` made current through its tab.
HWND showPage(HWND sheet, int index)
{
    SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    harness::pumpPending();
    return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string buttonLine(int n, const std::string& script, const std::string& name)
{
    return "macrobutton USER" + std::to_string(n) + ",Macro: " + name + "," + script + ",0x0000," + name + "\n";
}

LONG registryInt(const char* name, LONG fallback)
{
    HKEY key = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
    if (!key)
        return fallback;
    const LONG v = GetRegistryInt(PREFERENCES_SECTION, name, fallback, key);
    CloseRootKey(key);
    return v;
}

void setRegistryInt(const char* name, LONG value)
{
    HKEY key = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
    ASSERT_NE(key, nullptr);
    SetRegistryInt(PREFERENCES_SECTION, name, value, key);
    CloseRootKey(key);
}

class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        m_saved = programSettings();
        m_menuName = GetMenuFileName();
        m_menuLock = Model().program.menuLock;
        Model().program.menuLock = 0;
        m_dir = fs::temp_directory_path()
            / ("vtprefs_" + std::to_string(getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        menu = (m_dir / "Site.mnu").string();
        script = (m_dir / "cells.vtm").string();
        writeAll(script,
            "Option Explicit\n\nSub Count()\nEnd Sub\n\nSub  Tally (n As Long)\nEnd Sub\n\nsub Measure()\nEnd Sub\n");
        ASSERT_EQ(LoadScript(script, false), 1);
        SetMenuFileName(menu);
        harness::clearShownMessageBoxes();
        harness::clearShownDialogs();
    }
    void TearDown() override
    {
        harness::setDialogResponder(nullptr);
        harness::setMessageBoxResponder(nullptr);
        harness::clearShownMessageBoxes();
        harness::clearShownDialogs();
        SetMenuFileName(m_menuName);
        // The script loaded for the page goes: later tests find none.
        ClearMacroBuffer(CurrentMacroBuffer());
        Model().program.menuLock = m_menuLock;
        programSettings() = m_saved;
        closeMainFrame(frame);
        std::error_code ec;
        fs::permissions(menu, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    // Opens the sheet through its command and lets `drive` work in it; the
    // select-macro dialog, when it comes up, goes to `selectMacro`.
    INT_PTR runSheet(
        const std::function<void(HWND)>& drive,
        const std::function<void(HWND)>& selectMacro = [](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); })
    {
        bool shown = false;
        harness::setDialogResponder([&](HWND dialog) {
            if (caption(dialog) == kSelectMacroTitle) {
                ++selectDialogs;
                selectMacro(dialog);
                return;
            }
            EXPECT_EQ(caption(dialog), "Preferences");
            shown = true;
            drive(dialog);
        });
        LRESULT r = 0;
        r = SendMessage(frame, WM_COMMAND, 3004, 0);
        harness::setDialogResponder(nullptr);
        EXPECT_TRUE(shown);
        return static_cast<INT_PTR>(r);
    }

    static void ok(HWND sheet) { SendMessage(sheet, WM_COMMAND, IDOK, 0); }
    static void cancel(HWND sheet) { SendMessage(sheet, WM_COMMAND, IDCANCEL, 0); }
    static void apply(HWND sheet) { click(sheet, appfw::IDC_SHEET_APPLY); }

    HWND frame = nullptr;
    std::string menu, script;
    int selectDialogs = 0;

private:
    ProgramSettings m_saved;
    std::string m_menuName;
    int m_menuLock = 1;
    fs::path m_dir;
};

} // namespace

// The update period takes a value from 1 to 2000 at once; anything else
// puts the period back into the field.  Cancel restores the period the
// sheet opened with.
TEST_F(Preferences, UpdatePeriodTakesOneTo2000AndPutsTheLastPeriodBackOtherwise)
{
    struct Row {
        int16_t before;
        const char* typed;
        int16_t after;
        const char* field;
    };
    const Row rows[] = {
        {250, "1500", 1500, "1500"}, {250, "1", 1, "1"}, {250, "2000", 2000, "2000"}, {250, "2001", 250, "250"},
        {250, "0", 250, "250"}, {250, "abc", 250, "250"}, {250, "-5", 250, "250"},
        {250, "", 250, ""}, // an empty field is left to the user
        {0, "x", 1, "1"},   // an unset period becomes 1 first
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        programSettings().prfUpdateRate = row.before;
        int16_t seen = -1;
        std::string field;
        runSheet([&](HWND sheet) {
            HWND page = showPage(sheet, PREF_PAGE_GENERAL);
            EXPECT_EQ(textOf(page, IDC_PREF_UPDATE_RATE), std::to_string(row.before));
            SetDlgItemText(page, IDC_PREF_UPDATE_RATE, row.typed);
            harness::pumpPending();
            seen = programSettings().prfUpdateRate;
            field = textOf(page, IDC_PREF_UPDATE_RATE);
            cancel(sheet);
        });
        EXPECT_EQ(seen, row.after);
        EXPECT_EQ(field, row.field);
        EXPECT_EQ(programSettings().prfUpdateRate, row.before) << "Cancel restores the period";
    }
}

TEST_F(Preferences, GeneralPageAppliesOnOkAndRollsBackOnCancel)
{
    ProgramSettings& s = programSettings();
    s.prfPromptClose = 1;
    s.prfRepaintBackground = 1;
    s.loadToolbarOnStartup = 0;
    s.prfSettingsFolderType = 0;
    s.prfMacroLogging = 0;
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        const INT_PTR r = runSheet([&](HWND sheet) {
            HWND page = showPage(sheet, PREF_PAGE_GENERAL);
            EXPECT_FALSE(enabled(sheet, appfw::IDC_SHEET_APPLY));
            // The folder types, the program's own first.
            EXPECT_EQ(comboItems(page, IDC_PREF_SETTINGS_FOLDER),
                (std::vector<std::string> {
                    GetAppName() + " settings folder", "Shared documents of all users", "My documents"}));
            // The log's folder and signatures only while logging is on.
            EXPECT_FALSE(enabled(page, IDC_PREF_LOG_FOLDER));
            EXPECT_FALSE(enabled(page, IDC_PREF_LOG_SIGNATURES));
            click(page, IDC_PREF_PROMPT_CLOSE);
            click(page, IDC_PREF_LOAD_TOOLBAR);
            EXPECT_TRUE(enabled(sheet, appfw::IDC_SHEET_APPLY)) << "a click marks the page changed";
            // Nothing is taken before Apply or OK.
            EXPECT_EQ(programSettings().prfPromptClose, 1);
            accept ? ok(sheet) : cancel(sheet);
        });
        EXPECT_EQ(r, accept ? IDOK : IDCANCEL);
        EXPECT_EQ(s.prfPromptClose, accept ? 0 : 1);
        EXPECT_EQ(s.loadToolbarOnStartup, accept ? 1 : 0);
        EXPECT_EQ(s.prfRepaintBackground, 1);
    }
}

TEST_F(Preferences, ImageWindowPageUndoCountAndPrefix)
{
    ProgramSettings& s = programSettings();
    s.prfUndoBuffers = 4;
    s.prfFrameUndoBuffers = 1;
    s.prfWsPrefix = "New";
    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_IMAGE_WINDOWS);
        EXPECT_EQ(
            comboItems(page, IDC_PREF_UNDO_BUFFERS), (std::vector<std::string> {"None", "  1", "  2", "  3", "  4"}));
        EXPECT_EQ(SendDlgItemMessage(page, IDC_PREF_UNDO_BUFFERS, CB_GETCURSEL, 0, 0), 4);
        EXPECT_TRUE(isChecked(page, IDC_PREF_FRAME_UNDO));
        // No undo buffers: no multi-frame undo either, at once.
        choose(page, IDC_PREF_UNDO_BUFFERS, 0);
        EXPECT_FALSE(enabled(page, IDC_PREF_FRAME_UNDO));
        EXPECT_FALSE(isChecked(page, IDC_PREF_FRAME_UNDO));
        EXPECT_EQ(s.prfFrameUndoBuffers, 0);
        EXPECT_EQ(s.prfUndoBuffers, 4) << "the count waits for Apply";
        choose(page, IDC_PREF_UNDO_BUFFERS, 2);
        EXPECT_TRUE(enabled(page, IDC_PREF_FRAME_UNDO));
        SetDlgItemText(page, IDC_PREF_WS_PREFIX, "Specimen_plate_A");
        ok(sheet);
    });
    EXPECT_EQ(s.prfUndoBuffers, 2);
    EXPECT_EQ(s.prfFrameUndoBuffers, 0);
    // At most 15 characters are typed; the first 14 are kept.
    EXPECT_EQ(s.prfWsPrefix, "Specimen_plate");

    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_IMAGE_WINDOWS);
        click(page, IDC_PREF_FRAME_UNDO);
        EXPECT_EQ(s.prfFrameUndoBuffers, 1) << "taken at once";
        choose(page, IDC_PREF_UNDO_BUFFERS, 3);
        cancel(sheet);
    });
    EXPECT_EQ(s.prfUndoBuffers, 2);
    EXPECT_EQ(s.prfFrameUndoBuffers, 0);
}

// The image-set values live in the registry: Cancel writes back what the
// page read when it opened, or what an Apply stored since.
TEST_F(Preferences, CancelWritesTheImageSetValuesBack)
{
    ASSERT_NO_FATAL_FAILURE(setRegistryInt("PrfSequencePrompt", 0));
    ASSERT_NO_FATAL_FAILURE(setRegistryInt("PrfAutoSet", 1));
    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_IMAGE_WINDOWS);
        EXPECT_FALSE(isChecked(page, IDC_PREF_SEQUENCE_PROMPT));
        EXPECT_TRUE(isChecked(page, IDC_PREF_AUTO_SET));
        click(page, IDC_PREF_SEQUENCE_PROMPT);
        apply(sheet);
        EXPECT_EQ(registryInt("PrfSequencePrompt", -1), 1);
        click(page, IDC_PREF_SEQUENCE_PROMPT);
        click(page, IDC_PREF_AUTO_SET);
        cancel(sheet);
    });
    EXPECT_EQ(registryInt("PrfSequencePrompt", -1), 1);
    EXPECT_EQ(registryInt("PrfAutoSet", -1), 1);

    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_IMAGE_WINDOWS);
        click(page, IDC_PREF_SEQUENCE_PROMPT);
        ok(sheet);
    });
    EXPECT_EQ(registryInt("PrfSequencePrompt", -1), 0);
}

// Unchecking the calibrated cursor position clears both radio buttons;
// checking it again brings back the one chosen before.
TEST_F(Preferences, StatusBarPageRemembersThePositionKind)
{
    ProgramSettings& s = programSettings();
    s.prfCalCurPos = 1;
    s.prfAbsCurPos = 1;
    s.prfShowPixVal = 1;
    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_STATUS_BAR);
        EXPECT_TRUE(isChecked(page, IDC_PREF_ABS_POS));
        EXPECT_FALSE(isChecked(page, IDC_PREF_REL_POS));
        click(page, IDC_PREF_CAL_CUR_POS);
        EXPECT_FALSE(isChecked(page, IDC_PREF_ABS_POS));
        EXPECT_FALSE(isChecked(page, IDC_PREF_REL_POS));
        EXPECT_FALSE(enabled(page, IDC_PREF_ABS_POS));
        EXPECT_FALSE(enabled(page, IDC_PREF_REL_POS));
        click(page, IDC_PREF_CAL_CUR_POS);
        EXPECT_TRUE(isChecked(page, IDC_PREF_ABS_POS));
        EXPECT_TRUE(enabled(page, IDC_PREF_REL_POS));
        click(page, IDC_PREF_REL_POS);
        click(page, IDC_PREF_SHOW_PIX_VAL);
        ok(sheet);
    });
    EXPECT_EQ(s.prfAbsCurPos, 0);
    EXPECT_EQ(s.prfShowPixVal, 0);
    EXPECT_EQ(s.prfCalCurPos, 1);

    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_STATUS_BAR);
        click(page, IDC_PREF_SHOW_PIX_VAL);
        click(page, IDC_PREF_ABS_POS);
        cancel(sheet);
    });
    EXPECT_EQ(s.prfAbsCurPos, 0);
    EXPECT_EQ(s.prfShowPixVal, 0);
}

TEST_F(Preferences, TheSheetOpensOnThePageShownLast)
{
    runSheet([&](HWND sheet) {
        showPage(sheet, PREF_PAGE_STATUS_BAR);
        cancel(sheet);
    });
    EXPECT_EQ(PreferencesStartPage(), PREF_PAGE_STATUS_BAR);
    runSheet([&](HWND sheet) {
        auto* object = dynamic_cast<appfw::PropertySheet*>(appfw::Window::fromHandle(sheet));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->activeIndex(), PREF_PAGE_STATUS_BAR);
        showPage(sheet, PREF_PAGE_GENERAL);
        cancel(sheet);
    });
    EXPECT_EQ(PreferencesStartPage(), PREF_PAGE_GENERAL);
}

// A page left keeps where the sheet stands, before the sheet closes.
TEST_F(Preferences, APageLeftKeepsTheSheetsPlace)
{
    runSheet([&](HWND sheet) {
        // The sheet opens on the page shown last: another one is left here.
        showPage(sheet, PREF_PAGE_GENERAL);
        SetWindowPos(sheet, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        showPage(sheet, PREF_PAGE_TOOLBAR);
        HWND probe = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(probe, nullptr);
        EXPECT_TRUE(RestoreWindowPlacement(probe, GetMainWindow(), "Preferences", "PrfWinPos"));
        RECT kept {};
        GetWindowRect(probe, &kept);
        DestroyWindow(probe);
        EXPECT_EQ(kept.left, 40);
        EXPECT_EQ(kept.top, 30);
        RECT shown {};
        GetWindowRect(sheet, &shown);
        EXPECT_EQ(shown.left, 40);
        EXPECT_EQ(shown.top, 30);
        cancel(sheet);
    });
}

TEST_F(Preferences, WrapFlagAppliesAndCancelRestoresIt)
{
    programSettings().prfWrapToolBar = 1;
    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_TOOLBAR);
        EXPECT_TRUE(isChecked(page, IDC_PREF_WRAP_TOOLBAR));
        click(page, IDC_PREF_WRAP_TOOLBAR);
        apply(sheet);
        EXPECT_EQ(programSettings().prfWrapToolBar, 0);
        click(page, IDC_PREF_WRAP_TOOLBAR);
        cancel(sheet);
    });
    EXPECT_EQ(programSettings().prfWrapToolBar, 0);
}

// With buttons USER1, USER3 and USER4 the new one is USER2, goes second,
// and the menu file keeps its other lines with the buttons in list order.
TEST_F(Preferences, AddedButtonTakesTheFirstFreeNumber)
{
    const std::string head = "columnbegin &File\nitem \"&Open\",Opens,102\nendcolumn\n";
    writeAll(menu,
        head + buttonLine(1, script, "Count") + "button Zoom,Zooms,vtzoom,0,1\n" + buttonLine(3, script, "Count")
            + buttonLine(4, script, "Measure"));
    std::vector<std::string> subs, before, after;
    std::string number, file;
    runSheet(
        [&](HWND sheet) {
            HWND page = showPage(sheet, PREF_PAGE_TOOLBAR);
            before = listLines(page, IDC_PREF_MACRO_BUTTONS);
            EXPECT_FALSE(enabled(page, IDC_PREF_BUTTON_REMOVE));
            EXPECT_FALSE(enabled(page, IDC_PREF_BUTTON_EDIT));
            click(page, IDC_PREF_BUTTON_ADD);
            after = listLines(page, IDC_PREF_MACRO_BUTTONS);
            ok(sheet);
        },
        [&](HWND dialog) {
            subs = comboItems(dialog, IDC_SELMACRO_LIST);
            number = textOf(dialog, IDC_SELMACRO_NUMBER);
            file = textOf(dialog, IDC_SELMACRO_SCRIPT);
            EXPECT_EQ(textOf(dialog, IDC_SELMACRO_LIST), "Count") << "the first Sub for a new button";
            SendDlgItemMessage(dialog, IDC_SELMACRO_LIST, CB_SETCURSEL, 1, 0);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(selectDialogs, 1);
    EXPECT_EQ(subs, (std::vector<std::string> {"Count", "Tally", "Measure"}));
    EXPECT_EQ(number, "2");
    EXPECT_EQ(file, script);
    EXPECT_EQ(before,
        (std::vector<std::string> {
            "1\t" + script + "\tCount", "3\t" + script + "\tCount", "4\t" + script + "\tMeasure"}));
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1], "2\t" + script + "\tTally");
    EXPECT_EQ(readAll(menu),
        head + "button Zoom,Zooms,vtzoom,0,1\n" + buttonLine(1, script, "Count") + buttonLine(2, script, "Tally")
            + buttonLine(3, script, "Count") + buttonLine(4, script, "Measure"));
    // The buttons are the macro entries of the menu item table now.
    std::vector<std::string> labels;
    for (const MenuItemEntry& e : menuItemTable().entries)
        if (e.kind == MEK_MACRO)
            labels.push_back(e.label + "=" + e.target);
    EXPECT_EQ(labels, (std::vector<std::string> {"USER1=Count", "USER2=Tally", "USER3=Count", "USER4=Measure"}));

    // The new button's command runs its Sub: the main window is asked to
    // open the script and run the macro by name.
    const MenuItemEntry* added = nullptr;
    for (const MenuItemEntry& e : menuItemTable().entries)
        if (e.label == "USER2")
            added = &e;
    ASSERT_NE(added, nullptr);
    MSG m;
    while (PeekMessage(&m, frame, MSG_OPEN_SCRIPT_ATOM, MSG_OPEN_SCRIPT_ATOM, PM_REMOVE)) { }
    SendMessage(frame, WM_COMMAND, added->commandId, 0);
    ASSERT_TRUE(PeekMessage(&m, frame, MSG_OPEN_SCRIPT_ATOM, MSG_OPEN_SCRIPT_ATOM, PM_REMOVE));
    char asked[MAX_PATH] = {}, macro[64] = {};
    GlobalGetAtomName(static_cast<ATOM>(m.wParam), asked, sizeof asked);
    GlobalGetAtomName(static_cast<ATOM>(m.lParam), macro, sizeof macro);
    GlobalDeleteAtom(static_cast<ATOM>(m.wParam));
    GlobalDeleteAtom(static_cast<ATOM>(m.lParam));
    EXPECT_EQ(std::string(asked), script);
    EXPECT_EQ(std::string(macro), "Tally");
    menuItemTable().reset();
}

TEST_F(Preferences, TheTenthButtonIsUser10AndTheEleventhIsRefused)
{
    std::string nine;
    for (int n = 1; n <= 9; ++n)
        nine += buttonLine(n, script, "Count");
    writeAll(menu, nine);
    std::vector<std::string> lines;
    runSheet(
        [&](HWND sheet) {
            HWND page = showPage(sheet, PREF_PAGE_TOOLBAR);
            click(page, IDC_PREF_BUTTON_ADD);
            lines = listLines(page, IDC_PREF_MACRO_BUTTONS);
            ASSERT_EQ(selectDialogs, 1);
            // The eleventh: said, and no macro is asked for.
            click(page, IDC_PREF_BUTTON_ADD);
            EXPECT_EQ(selectDialogs, 1);
            EXPECT_EQ(listLines(page, IDC_PREF_MACRO_BUTTONS).size(), 10u);
            ok(sheet);
        },
        [&](HWND dialog) {
            EXPECT_EQ(textOf(dialog, IDC_SELMACRO_NUMBER), "10");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[9], "10\t" + script + "\tCount");
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
        "The maximum number of macro buttons (10) is exceeded. Delete a macro button first.");
    EXPECT_EQ(readAll(menu), nine + buttonLine(10, script, "Count"));
}

TEST_F(Preferences, EditAndRemoveChangeTheSelectedButton)
{
    writeAll(menu, buttonLine(1, "/old/a.vtm", "Old") + buttonLine(2, script, "Count"));
    runSheet(
        [&](HWND sheet) {
            HWND page = showPage(sheet, PREF_PAGE_TOOLBAR);
            selectLine(page, IDC_PREF_MACRO_BUTTONS, 0);
            EXPECT_TRUE(enabled(page, IDC_PREF_BUTTON_EDIT));
            click(page, IDC_PREF_BUTTON_EDIT);
            selectLine(page, IDC_PREF_MACRO_BUTTONS, 1);
            click(page, IDC_PREF_BUTTON_REMOVE);
            EXPECT_EQ(
                listLines(page, IDC_PREF_MACRO_BUTTONS), (std::vector<std::string> {"1\t" + script + "\tMeasure"}));
            ok(sheet);
        },
        [&](HWND dialog) {
            // The button's macro is not in the current script: the first Sub.
            EXPECT_EQ(textOf(dialog, IDC_SELMACRO_NUMBER), "1");
            SendDlgItemMessage(dialog, IDC_SELMACRO_LIST, CB_SETCURSEL, 2, 0);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(readAll(menu), buttonLine(1, script, "Measure"));
}

// A menu file that cannot be rewritten is said; the page then shows what
// the unchanged file holds.
TEST_F(Preferences, AFailedRewriteReadsTheListAgainFromTheFile)
{
    const std::string before = buttonLine(1, script, "Count") + buttonLine(2, script, "Tally");
    writeAll(menu, before);
    ASSERT_EQ(::chmod(menu.c_str(), 0444), 0);
    std::vector<std::string> lines;
    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_TOOLBAR);
        selectLine(page, IDC_PREF_MACRO_BUTTONS, 0);
        click(page, IDC_PREF_BUTTON_REMOVE);
        ASSERT_EQ(listLines(page, IDC_PREF_MACRO_BUTTONS).size(), 1u);
        apply(sheet);
        lines = listLines(page, IDC_PREF_MACRO_BUTTONS);
        // Nothing left to write: OK closes without a second message.
        ok(sheet);
    });
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
        "The file " + menu + " cannot be deleted.\r\nIt may not exist or may be read-only.");
    EXPECT_EQ(lines, (std::vector<std::string> {"1\t" + script + "\tCount", "2\t" + script + "\tTally"}));
    EXPECT_EQ(readAll(menu), before);
}

TEST_F(Preferences, LockedMenusLockTheMacroButtons)
{
    Model().program.menuLock = 1;
    writeAll(menu, buttonLine(1, script, "Count"));
    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_TOOLBAR);
        EXPECT_EQ(listLines(page, IDC_PREF_MACRO_BUTTONS).size(), 1u);
        EXPECT_FALSE(enabled(page, IDC_PREF_MACRO_BUTTONS));
        EXPECT_FALSE(enabled(page, IDC_PREF_BUTTON_ADD));
        EXPECT_TRUE(enabled(page, IDC_PREF_WRAP_TOOLBAR));
        cancel(sheet);
    });
}

// A button that does not fit into the menu item table is said, not
// dropped silently.
TEST_F(Preferences, ButtonsBeyondAFullMenuTableAreSaid)
{
    writeAll(menu, buttonLine(1, script, "Count"));
    for (int i = 0; i < MenuItemTable::kMaxEntries - 1; ++i) {
        MenuItemEntry e;
        e.module = "tool.dll";
        e.commandId = static_cast<uint16_t>(400 + i);
        menuItemTable().entries.push_back(e);
    }
    runSheet(
        [&](HWND sheet) {
            HWND page = showPage(sheet, PREF_PAGE_TOOLBAR);
            click(page, IDC_PREF_BUTTON_ADD);
            ok(sheet);
        },
        [&](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(readAll(menu), buttonLine(1, script, "Count") + buttonLine(2, script, "Count"));
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(
        harness::shownMessageBoxes()[0].text, "Macro buttons left out: 1. The menu item table is full (400 entries).");
    ASSERT_EQ(menuItemTable().entries.size(), 400u);
    EXPECT_EQ(menuItemTable().entries.back().label, "USER1");
    menuItemTable().reset();
}

// Moving the log while logging is on: the first line goes into the old
// log, the second into the new one; switching logging off closes it.
TEST_F(Preferences, MovingTheLogWritesTheTwoLocationLines)
{
    const fs::path oldFolder = fs::path(menu).parent_path() / "old-logs";
    const fs::path newFolder = fs::path(menu).parent_path() / "new-logs";
    ProgramSettings& s = programSettings();
    s.prfMacroLogDirectory = oldFolder.string();
    ASSERT_EQ(OpenAuditLog(0), 1);
    SetAuditLogging(true);
    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_GENERAL);
        EXPECT_TRUE(isChecked(page, IDC_PREF_MACRO_LOGGING));
        EXPECT_TRUE(enabled(page, IDC_PREF_LOG_FOLDER));
        EXPECT_EQ(textOf(page, IDC_PREF_LOG_FOLDER), oldFolder.string());
        SetDlgItemText(page, IDC_PREF_LOG_FOLDER, newFolder.string().c_str());
        ok(sheet);
    });
    EXPECT_TRUE(IsAuditLogOpen());
    EXPECT_EQ(s.prfMacroLogDirectory, newFolder.string());
    runSheet([&](HWND sheet) {
        HWND page = showPage(sheet, PREF_PAGE_GENERAL);
        click(page, IDC_PREF_MACRO_LOGGING);
        EXPECT_FALSE(enabled(page, IDC_PREF_LOG_FOLDER));
        ok(sheet);
    });
    EXPECT_FALSE(IsAuditLogOpen());
    EXPECT_EQ(s.prfMacroLogging, 0);
    auto onlyLog = [](const fs::path& folder) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder))
            files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u) << folder;
        return files.empty() ? std::string() : readAll(files[0]);
    };
    const std::string oldLog = onlyLog(oldFolder);
    const std::string newLog = onlyLog(newFolder);
    EXPECT_NE(oldLog.find("The log location changes to " + newFolder.string() + "\r\n"), std::string::npos) << oldLog;
    EXPECT_EQ(oldLog.find("changed from"), std::string::npos) << oldLog;
    EXPECT_NE(newLog.find("The log location changed from " + oldFolder.string() + "\r\n"), std::string::npos) << newLog;
    EXPECT_EQ(newLog.find("changes to"), std::string::npos) << newLog;
}

// Reset asks first; Yes deletes the program's registry key and loads the
// preferences again, which the page then shows.
TEST_F(Preferences, ResetAsksAndOnYesReturnsToTheDefaults)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        ASSERT_NO_FATAL_FAILURE(setRegistryInt("PrfPromptClose", 0));
        programSettings().prfPromptClose = 0;
        harness::clearShownMessageBoxes();
        harness::setMessageBoxResponder([&](const harness::ShownMessageBox&) { return answer; });
        bool checkedAfter = false;
        runSheet([&](HWND sheet) {
            HWND page = showPage(sheet, PREF_PAGE_GENERAL);
            EXPECT_FALSE(isChecked(page, IDC_PREF_PROMPT_CLOSE));
            click(page, IDC_PREF_RESET);
            checkedAfter = isChecked(page, IDC_PREF_PROMPT_CLOSE);
            cancel(sheet);
        });
        harness::setMessageBoxResponder(nullptr);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        const harness::ShownMessageBox& box = harness::shownMessageBoxes()[0];
        EXPECT_EQ(box.caption, "Reset Preferences");
        EXPECT_NE(box.text.find("Resetting keeps " + GetAppName() + " installed"), std::string::npos) << box.text;
        EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(checkedAfter, answer == IDYES);
        EXPECT_EQ(registryInt("PrfPromptClose", -1), answer == IDYES ? -1 : 0);
    }
}

} // namespace preferences_test
