// The current script and the macro commands of the main program: reading
// a macro file (Option Explicit, Print statements, hot keys), running a
// macro by name through the macro host, the zoom and create commands, and
// the output window's closed-window buffer.
#include "file_text.h"
#include "frame_fixture.h"
#include "own_process.h"

#include "corimg.h"
#include "ui/macromsg.h"
#include "model/toolmod.h"
#include "ui/imagewin.h"
#include "model/record.h"
#include "model/record_buffer.h"
#include "model/script.h"
#include "requests/dispatch.h"
#include "ui/macromenu.h"
#include "ui/output.h"
#include "ui/statusbar.h"
#include "ui/state.h"
#include "ui/toolbar.h"
#include "vtbas32.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "report_client.h"
#include "vtrpt32.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string scriptDataFolder()
{
    const char* base = std::getenv("XDG_DATA_HOME");
    return std::string(base && *base ? base : "/tmp") + "/";
}

void scriptWriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// ---- Print statements

struct PrintCase {
    const char* line;
    const char* expected; // the same as line when nothing changes
};

class PrintStatements : public ::testing::TestWithParam<PrintCase> { };

TEST_P(PrintStatements, onlyThePrintKeywordOfAStatementBecomesDebugPrint)
{
    std::string line = GetParam().line;
    const bool changed = ConvertPrintStatements(line);
    EXPECT_EQ(line, GetParam().expected);
    EXPECT_EQ(changed, std::string(GetParam().line) != GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, PrintStatements,
    ::testing::Values(PrintCase {"Print x", "Debug.Print x"}, PrintCase {"\tprint \"a\"; 1", "\tDebug.print \"a\"; 1"},
        PrintCase {"Print", "Debug.Print"}, PrintCase {"a = 1: Print a", "a = 1: Debug.Print a"},
        PrintCase {"If a Then Print a Else Print b", "If a Then Debug.Print a Else Debug.Print b"},
        // Left alone: a file print, Debug.Print itself, identifiers that
        // contain the word, strings and comments.
        PrintCase {"Print #1, x", "Print #1, x"}, PrintCase {"Print#1, x", "Print#1, x"},
        PrintCase {"Debug.Print x", "Debug.Print x"}, PrintCase {"PrintOut = 1", "PrintOut = 1"},
        PrintCase {"ret = VtPrintImage(1)", "ret = VtPrintImage(1)"},
        PrintCase {"x = Print_Count + 1", "x = Print_Count + 1"}, PrintCase {"s = \"Print me\"", "s = \"Print me\""},
        PrintCase {"x = 1 ' Print later", "x = 1 ' Print later"}, PrintCase {"Rem Print", "Rem Print"},
        PrintCase {"obj.Print", "obj.Print"}),
    [](const auto& info) { return "line" + std::to_string(info.index); });

// ---- Reading and loading a macro file

class Script : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        InitIpc(frame, nullptr);
        SetMacroCommandHandler(&DispatchMacroCommand);
        path = scriptDataFolder() + "script-" + std::to_string(getpid()) + ".vtm";
        SetScriptRunFlag(0);
    }
    void TearDown() override
    {
        if (menuBar) {
            SetMenu(frame, nullptr);
            DestroyMenu(menuBar);
        }
        SetRecordingFlag(0);
        SetMacroCommandHandler(nullptr);
        ClearMacroBuffer(CurrentMacroBuffer());
        CloseIpc();
        // Macros run here load tool libraries; later tests count them.
        UnloadAllTools();
        closeMainFrame(frame);
        unlink(path.c_str());
    }
    // Gives the frame a menu bar with the Macro popup of the menu file (its
    // Record Macro and Macros... items); the popup.
    HMENU macroPopup()
    {
        menuBar = CreateMenu();
        HMENU popup = CreatePopupMenu();
        AppendMenu(popup, MF_STRING, 750, "&Record Macro");
        AppendMenu(popup, MF_STRING, 751, "&Macros...");
        AppendMenu(menuBar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Macro");
        SetMenu(frame, menuBar);
        return popup;
    }
    // The macro host is started once in a process (InitScripts), on the
    // program's one main window, and keeps that window from then on: each
    // test that starts it runs in a process of its own.
    template<class Body> void inOwnProcess(Body body)
    {
        ::inOwnProcess([&] {
            body();
            unlink(path.c_str());
        });
    }
    HWND frame = nullptr;
    HMENU menuBar = nullptr;
    std::string path;
};

TEST_F(Script, aFileWithoutOptionExplicitGetsItAndIsWrittenBack)
{
    scriptWriteText(path, "' my macros\r\nSub Main()\r\n\tPrint 1\r\n\tPrint #2, 3\r\nEnd Sub\r\n");
    ASSERT_EQ(LoadScript(path, true), 1);
    EXPECT_EQ(readFile(path),
        "' my macros\r\nOption Explicit\r\nSub Main()\r\n\tDebug.Print 1\r\n\tPrint #2, 3\r\nEnd Sub\r\n");
    EXPECT_EQ(MacroCount(), 1);
    EXPECT_EQ(MacroName(0), "Main");
    // Read again: nothing more to change, nothing written.
    bool changed = true;
    MacroRecordBuffer again {};
    ASSERT_EQ(ReadMacroBuffer(again, path, &changed), 1);
    EXPECT_FALSE(changed);
    ClearMacroBuffer(again);
}

TEST_F(Script, hotKeyCommentsAreCodesInMemoryAndTextOnDisk)
{
    scriptWriteText(path,
        "Option Explicit\r\nSub Quick()\r\n'<c>F5\r\nEnd Sub\r\nSub Other()\r\n' <s> <c> q\r\nEnd Sub\r\n"
        "Sub Plain()\r\n' Some words\r\nEnd Sub\r\n");
    MacroRecordBuffer buffer {};
    ASSERT_EQ(ReadMacroBuffer(buffer, path), 1);
    EXPECT_TRUE(MacroBufferHotKeyUsed(buffer, 116 + 0x100)); // 372
    EXPECT_TRUE(MacroBufferHotKeyUsed(buffer, 'Q' + 0x300));
    EXPECT_EQ(HotKeyFromText(" Some words"), 0);
    EXPECT_EQ(HotKeyFromText("0"), 0); // the digit 0 alone is no hot key
    EXPECT_EQ(HotKeyFromText("<c>0"), '0' + 0x100);
    EXPECT_EQ(HotKeyFromText("F13"), 0);
    ASSERT_EQ(WriteMacroBuffer(buffer), 1);
    EXPECT_EQ(readFile(path),
        "Option Explicit\r\nSub Quick()\r\n'<c>F5\r\nEnd Sub\r\nSub Other()\r\n'<c><s>Q\r\nEnd Sub\r\n"
        "Sub Plain()\r\n' Some words\r\nEnd Sub\r\n");
    ClearMacroBuffer(buffer);
}

TEST_F(Script, aMissingScriptIsCreatedWithOptionExplicit)
{
    unlink(path.c_str());
    ASSERT_EQ(LoadScript(path, true), 1);
    EXPECT_EQ(readFile(path), "Option Explicit\r\n");
}

// A read-only script of an interactive session is read and run but never
// replaced, not by reading it (Option Explicit and Debug.Print stay in
// memory) nor by the editor's Save.  Its macros run line for line as the
// file reads: an error names the file's own line, in its message and in
// the editor, which shows the file as it is.
TEST_F(Script, aReadOnlyScriptStaysAsItIsAndItsErrorsNameItsOwnLines)
{
    inOwnProcess([&] {
        InitScripts(frame);
        const std::string text = "' read-only macros\nSub Main()\n Dim a As Integer\n a = 32000\n Print a\n"
                                 " a = a + 1000\nEnd Sub\n";
        scriptWriteText(path, text);
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        struct stat before { };
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        ASSERT_EQ(LoadScript(path, true), 1);
        EXPECT_EQ(MacroCount(), 1);
        EXPECT_FALSE(ScriptDirty());
        std::vector<std::string> shown;
        vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
            shown.push_back(box.text);
            return IDOK;
        });
        ClearOutput();
        EXPECT_EQ(RunMacroByName("Main"), 1);
        EXPECT_EQ(OutputText(), " 32000 \r\n") << "Print runs as Debug.Print";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("Overflow\nFile: " + path + ", Line: 6"), std::string::npos) << shown[0];
        // The editor shows the file's text with the faulty line selected.
        HWND edit = VtBasicEditorControl();
        ASSERT_NE(edit, nullptr);
        std::vector<char> shownText(static_cast<size_t>(GetWindowTextLength(edit)) + 1);
        GetWindowText(edit, shownText.data(), static_cast<int>(shownText.size()));
        std::string editorText = shownText.data();
        editorText.erase(std::remove(editorText.begin(), editorText.end(), '\r'), editorText.end());
        EXPECT_EQ(editorText, text);
        DWORD start = 0, end = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, start, 0) + 1, 6);
        // Saved from the editor after a change: refused, with a message.
        shown.clear();
        SendMessage(edit, EM_SETSEL, 0, 0);
        SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("' changed\r\n"));
        SendMessage(VtBasicEditorWindow(), WM_COMMAND, 32775, 0); // Save
        vtsys::harness::setMessageBoxResponder(nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("cannot be written"), std::string::npos) << shown[0];
        EXPECT_EQ(SaveCurrentScript(), 0);
        EXPECT_EQ(readFile(path), text);
        struct stat after { };
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_mode & 07777, 0444u);
        ShowWindow(VtBasicEditorWindow(), SW_HIDE);
        chmod(path.c_str(), 0644);
    });
}

TEST_F(Script, runningByNameRecordsACallAndRunsThroughTheHost)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path,
            "Option Explicit\r\nSub Main()\r\n Dim i As Long\r\n i = VtOutput(\"from the macro\")\r\nEnd Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        EXPECT_EQ(RunMacroByName("Main"), 1);
        EXPECT_EQ(RecordedText(), "\tCall Main()\n");
        EXPECT_EQ(OutputText(), "from the macro");
        EXPECT_EQ(GetScriptRunFlag(), 0);
        EXPECT_EQ(GetRecordingFlag(), 1);
        // Request 83 with a macro number runs the n-th macro.
        ClearOutput();
        EXPECT_EQ(OpenScriptAndRun(nullptr, 1, nullptr), 1);
        EXPECT_EQ(OutputText(), "from the macro");
    });
}

LONG g_nested = 99;
WNDPROC g_previous = nullptr;

LRESULT CALLBACK secondRunHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 77) {
        g_nested = RunMacroByName("Other");
        return 0;
    }
    return CallWindowProc(g_previous, window, message, wParam, lParam);
}

// A macro that loops without DoEvents: Escape on the main window (the
// program's stop command) ends it; a run asked for meanwhile is refused.
TEST_F(Script, escapeStopsAMacroThatNeverYieldsAndASecondRunIsRefused)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path,
            "Option Explicit\r\nSub Forever()\r\n Dim i As Long\r\n Do\r\n  i = (i + 1) Mod 3\r\n Loop\r\n"
            "End Sub\r\nSub Other()\r\n Dim r As Long\r\n r = VtOutput(\"other\")\r\nEnd Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        ClearOutput();
        g_nested = 99;
        // Served by the host while the macro loops: first a second run, then
        // the stop key.
        PostMessage(frame, WM_USER + 77, 0, 0);
        PostMessage(frame, WM_KEYDOWN, VK_ESCAPE, 0);
        g_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&secondRunHook)));
        EXPECT_EQ(RunMacroByName("Forever"), 1);
        SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
        EXPECT_EQ(g_nested, 0);
        EXPECT_EQ(OutputText(), "");
        EXPECT_EQ(VtBasicLastRunStatus(), 0) << "a stop is a normal end";
        EXPECT_EQ(RunMacroByName("Other"), 1);
        EXPECT_EQ(OutputText(), "other");
    });
}

// Closing while a macro runs stops the macro, and the close follows.
TEST_F(Script, closingWhileAMacroRunsStopsItAndClosesAfterwards)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path, "Option Explicit\r\nSub Forever()\r\n Do\r\n Loop\r\nEnd Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        PostMessage(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(RunMacroByName("Forever"), 1);
        ASSERT_TRUE(IsWindow(frame));
        MSG msg;
        EXPECT_TRUE(PeekMessage(&msg, frame, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) << "the close comes again";
    });
}

// The macro popup lists the script's macros after its own items; choosing
// one runs it, and a smaller script leaves no stale items.
TEST_F(Script, theMacroMenuListsAndRunsTheMacros)
{
    inOwnProcess([&] {
        InitScripts(frame);
        HMENU popup = macroPopup();
        scriptWriteText(path,
            "Option Explicit\r\nSub First()\r\n Dim r As Long\r\n r = VtOutput(\"1\")\r\nEnd Sub\r\n"
            "Sub Helper(x As Long)\r\nEnd Sub\r\nSub Second()\r\n Dim r As Long\r\n r = VtOutput(\"2\")\r\nEnd "
            "Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        RebuildMacroMenu();
        ASSERT_EQ(GetMenuItemCount(popup), 5); // two items, a separator, two macros
        EXPECT_EQ(GetMenuItemID(popup, 3), 5000u);
        EXPECT_EQ(GetMenuItemID(popup, 4), 5001u);
        char text[64] = {};
        GetMenuString(popup, 5001, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "Second");
        ClearOutput();
        SendMessage(frame, WM_COMMAND, 5001, 0);
        EXPECT_EQ(OutputText(), "2");
        scriptWriteText(path, "Option Explicit\r\nSub Only()\r\nEnd Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        RebuildMacroMenu();
        EXPECT_EQ(GetMenuItemCount(popup), 4);
    });
}

// With more macros than the menu holds: 100 items in columns of about 20
// (each column starting with a menu-bar break), then "other" for the rest.
TEST_F(Script, aLongMacroMenuShowsAHundredItemsInColumnsAndOther)
{
    inOwnProcess([&] {
        InitScripts(frame);
        HMENU popup = macroPopup();
        std::string text = "Option Explicit\r\n";
        for (int i = 0; i < 120; ++i)
            text += "Sub M" + std::to_string(i) + "()\r\nEnd Sub\r\n";
        scriptWriteText(path, text);
        ASSERT_EQ(LoadScript(path, true), 1);
        RebuildMacroMenu();
        // Two fixed items and the separator, 100 macros, a separator and other.
        ASSERT_EQ(GetMenuItemCount(popup), 3 + 100 + 2);
        EXPECT_EQ(GetMenuItemID(popup, 102), 5099u);
        EXPECT_EQ(GetMenuItemID(popup, 103), 5101u);
        EXPECT_EQ(GetMenuItemID(popup, 104), 5102u);
        // f = 3, n = 100: b = 5 breaks, 108 / 6 = 18 items per column.
        std::vector<int> columnStarts;
        for (int p = 0; p < GetMenuItemCount(popup); ++p)
            if (GetMenuState(popup, static_cast<UINT>(p), MF_BYPOSITION) & MF_MENUBARBREAK)
                columnStarts.push_back(p);
        EXPECT_EQ(columnStarts, (std::vector<int> {18, 36, 54, 72, 90}));
        // A short list stays in one column.
        scriptWriteText(path, "Option Explicit\r\nSub Only()\r\nEnd Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        RebuildMacroMenu();
        ASSERT_EQ(GetMenuItemCount(popup), 4);
        EXPECT_FALSE(GetMenuState(popup, 3, MF_BYPOSITION) & MF_MENUBARBREAK);
    });
}

// ---- The macro dialog

namespace harness = vtsys::harness;

std::string readText(const std::string& file)
{
    return readFile(file);
}

std::string listEntries(HWND dialog)
{
    std::string all;
    HWND list = GetDlgItem(dialog, 1908);
    for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
        char item[256] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        all += std::string(item) + "|";
    }
    return all;
}

void choose(HWND dialog, int entry)
{
    SendDlgItemMessage(dialog, 1908, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    SendMessage(
        dialog, WM_COMMAND, MAKEWPARAM(1908, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1908)));
}

std::string itemText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

constexpr const char* kThreeMacros = "Option Explicit\r\n"
                                     "Sub First()\r\n'<c>F5\r\n' Says one\r\n Debug.Print 1\r\nEnd Sub\r\n\r\n\r\n"
                                     "Sub Second()\r\n Debug.Print 2\r\nEnd Sub\r\n"
                                     "Sub Third()\r\n'F7\r\n Debug.Print 3\r\nEnd Sub\r\n";

// The list shows names and hot keys (sorted by key on request) and the
// chosen macro's description; delete removes the macro with the blank
// lines after it and writes the file; the clipboard gets its statements.
TEST_F(Script, theMacroDialogListsDeletesAndCopiesMacros)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path, kThreeMacros);
        ASSERT_EQ(LoadScript(path, true), 1);
        std::string listed, sorted, description, copied;
        harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDYES; });
        harness::setDialogResponder([&](HWND dialog) {
            listed = listEntries(dialog);
            CheckDlgButton(dialog, 1860, BST_CHECKED);
            SendMessage(dialog, WM_COMMAND, 1860, 0);
            sorted = listEntries(dialog);
            CheckDlgButton(dialog, 1860, BST_UNCHECKED);
            SendMessage(dialog, WM_COMMAND, 1860, 0);
            choose(dialog, 0);
            description = itemText(dialog, 1854);
            SendMessage(dialog, WM_COMMAND, 206, 0);
            if (OpenClipboard(dialog)) {
                if (HANDLE data = GetClipboardData(CF_TEXT)) {
                    copied = static_cast<const char*>(GlobalLock(data));
                    GlobalUnlock(data);
                }
                CloseClipboard();
            }
            SendMessage(dialog, WM_COMMAND, 1856, 0); // delete First
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessage(frame, WM_COMMAND, 751, 0);
        harness::setDialogResponder(nullptr);
        harness::setMessageBoxResponder(nullptr);
        EXPECT_EQ(listed, "First\tCtrl+F5|Second\t|Third\tF7|");
        EXPECT_EQ(sorted, "Ctrl+F5\tFirst|F7\tThird|\tSecond|");
        EXPECT_EQ(description, "Says one");
        EXPECT_EQ(copied, "' Says one\r\n Debug.Print 1\r\n");
        EXPECT_EQ(readText(path),
            "Option Explicit\r\nSub Second()\r\n Debug.Print 2\r\nEnd Sub\r\n"
            "Sub Third()\r\n'F7\r\n Debug.Print 3\r\nEnd Sub\r\n");
        EXPECT_EQ(MacroCount(), 2);
    });
}

// Renaming to a name that exists is refused with a message; blanks in a
// new name become '_'; the Sub line is rewritten in place.
TEST_F(Script, theMacroDialogRenamesMacros)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path, kThreeMacros);
        ASSERT_EQ(LoadScript(path, true), 1);
        const char* newName = "second";
        int renames = 0;
        harness::clearShownMessageBoxes();
        harness::setDialogResponder([&](HWND dialog) {
            if (GetDlgItem(dialog, 1908)) {
                choose(dialog, 0);
                SendMessage(dialog, WM_COMMAND, 1857, 0); // to "second": exists
                newName = "Very first";
                SendMessage(dialog, WM_COMMAND, 1857, 0);
                EXPECT_EQ(listEntries(dialog), "Very_first\tCtrl+F5|Second\t|Third\tF7|");
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
                return;
            }
            ++renames;
            SetDlgItemText(dialog, 1000, newName);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessage(frame, WM_COMMAND, 594, 0);
        harness::setDialogResponder(nullptr);
        EXPECT_EQ(renames, 2);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_NE(harness::shownMessageBoxes()[0].text.find("exists"), std::string::npos);
        EXPECT_NE(readText(path).find("Sub Very_first()\r\n'<c>F5\r\n"), std::string::npos) << readText(path);
    });
}

// Run closes the dialog and runs the chosen macro through request 83;
// while the dialog is open no run by name starts.
TEST_F(Script, theMacroDialogRunsTheChosenMacroAfterItCloses)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path,
            "Option Explicit\r\nSub One()\r\n Dim r As Long\r\n r = VtOutput(\"one\")\r\nEnd Sub\r\n"
            "Sub Two()\r\n Dim r As Long\r\n r = VtOutput(\"two\")\r\nEnd Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        ClearOutput();
        LONG duringDialog = 99;
        harness::setDialogResponder([&](HWND dialog) {
            duringDialog = RunMacroByName("One");
            choose(dialog, 1);
            SendMessage(dialog, WM_COMMAND, 1861, 0);
        });
        SendMessage(frame, WM_COMMAND, 751, 0);
        harness::setDialogResponder(nullptr);
        EXPECT_EQ(duringDialog, 0);
        EXPECT_EQ(OutputText(), "");
        harness::pumpPending();
        EXPECT_EQ(OutputText(), "two");
    });
}

// The dialog opens with the first macro chosen, its name and description
// shown and Run ready; Run tells in the status bar which macro started.
TEST_F(Script, theMacroDialogOpensOnTheFirstMacroAndRunTellsWhichStarted)
{
    InitScripts(frame);
    BindStatusBar(frame);
    CreateStatusBar(frame);
    scriptWriteText(path, kThreeMacros);
    ASSERT_EQ(LoadScript(path, true), 1);
    std::string name, description, statusAfterRun;
    LRESULT chosen = -2;
    BOOL runEnabled = FALSE;
    harness::setDialogResponder([&](HWND dialog) {
        chosen = SendDlgItemMessage(dialog, 1908, LB_GETCURSEL, 0, 0);
        name = itemText(dialog, 1850);
        description = itemText(dialog, 1854);
        runEnabled = IsWindowEnabled(GetDlgItem(dialog, 1861));
        choose(dialog, 2);
        SendMessage(dialog, WM_COMMAND, 1861, 0);
        statusAfterRun = GetStatusText(0);
    });
    SendMessage(frame, WM_COMMAND, 751, 0);
    harness::setDialogResponder(nullptr);
    harness::pumpPending();
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(name, "First");
    EXPECT_EQ(description, "Says one");
    EXPECT_TRUE(runEnabled);
    EXPECT_EQ(statusAfterRun, "Running macro Third");
}

// While recording the dialog does not open; the user is told to stop first.
TEST_F(Script, theMacroDialogWaitsForTheRecordingToEnd)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path, kThreeMacros);
        ASSERT_EQ(LoadScript(path, true), 1);
        SetRecordingFlag(1);
        harness::clearShownDialogs();
        harness::clearShownMessageBoxes();
        SendMessage(frame, WM_COMMAND, 751, 0);
        SetRecordingFlag(0);
        EXPECT_TRUE(harness::shownDialogs().empty());
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    });
}

// Edit opens the editor on the chosen macro's Sub line and closes the
// dialog; the editor's unsaved changes are saved (after asking) before a
// button acts, and the dialog then lists the saved macros.
TEST_F(Script, theMacroDialogEditsInTheEditorAndTakesItsChanges)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path, kThreeMacros);
        ASSERT_EQ(LoadScript(path, true), 1);
        harness::setDialogResponder([&](HWND dialog) {
            choose(dialog, 2);
            SendMessage(dialog, WM_COMMAND, 1855, 0);
        });
        SendMessage(frame, WM_COMMAND, 751, 0);
        HWND editor = VtBasicEditorWindow();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(IsWindowVisible(editor));
        HWND edit = VtBasicEditorControl();
        DWORD start = 0, end = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const std::string text = kThreeMacros;
        EXPECT_EQ(start, text.find("Sub Third()"));

        // The user adds a macro in the editor without saving it.
        const LRESULT at = GetWindowTextLength(edit);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
        SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("Sub Fourth()\r\nEnd Sub\r\n"));
        ASSERT_EQ(VtBasicControl(VTB_MODIFIED, 0, nullptr), 1);
        std::string listed;
        harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDYES; });
        harness::setDialogResponder([&](HWND dialog) {
            SendMessage(dialog, WM_COMMAND, 1860, 0); // any button first takes the editor's text
            listed = listEntries(dialog);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessage(frame, WM_COMMAND, 751, 0);
        harness::setDialogResponder(nullptr);
        harness::setMessageBoxResponder(nullptr);
        EXPECT_EQ(listed, "First\tCtrl+F5|Second\t|Third\tF7|Fourth\t|");
        EXPECT_NE(readText(path).find("Sub Fourth()"), std::string::npos);
        ShowWindow(editor, SW_HIDE);
    });
}

// A macro written in the editor and saved there reaches the main
// program's list of macros and its menu; unsaved recorded macros of the
// program are not thrown away for it.
TEST_F(Script, savingInTheEditorReloadsTheMacroList)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path, "Option Explicit\r\nSub One()\r\nEnd Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        ASSERT_EQ(MacroCount(), 1);
        std::string script = path;
        VtBasicControl(VTB_OPEN, 1, script.data());
        HWND edit = VtBasicEditorControl();
        const LRESULT end = GetWindowTextLength(edit);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
        SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("Sub Two()\r\nEnd Sub\r\n"));
        SendMessage(VtBasicEditorWindow(), WM_COMMAND, 32775, 0); // Save
        EXPECT_EQ(MacroCount(), 2);
        EXPECT_EQ(MacroName(1), "Two");
        // Reading the saved file back leaves the caret where the user was.
        DWORD start = 0, stop = 0;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&stop));
        EXPECT_EQ(start, static_cast<DWORD>(GetWindowTextLength(edit)));
        ShowWindow(VtBasicEditorWindow(), SW_HIDE);
    });
}

// Edit Macro shows the editor on the script with the macros recorded since
// the last write.
TEST_F(Script, editMacroWritesRecordedMacrosBeforeTheEditorReadsTheFile)
{
    inOwnProcess([&] {
        InitScripts(frame);
        scriptWriteText(path, "Option Explicit\r\nSub One()\r\nEnd Sub\r\n");
        ASSERT_EQ(LoadScript(path, true), 1);
        ASSERT_TRUE(AppendBufferLine(CurrentMacroBuffer(), "Sub Recorded()", MACRO_LINE_SUB, false));
        ASSERT_TRUE(AppendBufferLine(CurrentMacroBuffer(), "End Sub", MACRO_LINE_END_SUB, false));
        CurrentMacroBuffer().dirty = 1;
        SendMessage(frame, WM_COMMAND, 755, 0);
        EXPECT_TRUE(IsWindowVisible(VtBasicEditorWindow()));
        char text[256] = {};
        GetWindowText(VtBasicEditorControl(), text, sizeof text);
        EXPECT_NE(std::string(text).find("Sub Recorded()"), std::string::npos) << text;
        ShowWindow(VtBasicEditorWindow(), SW_HIDE);
    });
}

// ---- Commands of the main program

LRESULT command(HWND frame, UINT number, std::initializer_list<LONG_PTR> values)
{
    MacroCommandArgs args {};
    for (LONG_PTR v : values)
        args.values[args.argCount++] = v;
    return DispatchMacroCommand(frame, number, reinterpret_cast<LPARAM>(&args));
}

TEST_F(Script, zoomAndCreateCommandsCheckTheirArguments)
{
    RegisterImageDocumentTemplates();
    for (UINT number : {23360u, 23200u, 23220u, 23240u, 23350u, 2000u})
        EXPECT_EQ(command(frame, number, {100, 1}), -6) << "no image window: " << number;
    // VtWsCreateEx refuses the bilevel type (0) and type 7.
    EXPECT_EQ(command(frame, 23110, {32, 24, 72, 7, 1}), -7);
    EXPECT_EQ(command(frame, 23110, {32, 24, 72, 0, 1}), -7);
    const LRESULT doc = command(frame, 23110, {32, 24, 72, 1, 2});
    ASSERT_GE(doc, 0);
    HWND view = GetActiveImageWindow();
    ASSERT_NE(view, nullptr);
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->docId, doc);
    const int zoom = record->zoom;
    EXPECT_EQ(command(frame, 23360, {300}), -7);
    EXPECT_EQ(record->zoom, zoom) << "a refused zoom changes nothing";
    EXPECT_EQ(command(frame, 23360, {200}), 0);
    EXPECT_EQ(record->zoom, 2);
    EXPECT_EQ(command(frame, 23360, {-1}), 0);
    EXPECT_EQ(record->zoom, 1);
    // Undo slots that hold nothing are refused.
    EXPECT_EQ(command(frame, 23350, {0}), -7);
    EXPECT_EQ(command(frame, 23240, {5}), -7);
    EXPECT_EQ(command(frame, 23000, {27, reinterpret_cast<LONG_PTR>("Renamed")}), 0);
    char name[64] = {};
    GetWindowName(view, name, sizeof name);
    EXPECT_STREQ(name, "Renamed");
    // The display range "auto" (any case) is the image's own span, set here
    // without the file library (which is not loadable in the tests).
    {
        const CORAREA area = CorImgOpenArea(record->image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        std::vector<BYTE> row(32, 200);
        row[3] = 17;
        ASSERT_EQ(CorImgWriteRow(area, 5, row.data(), 0), 0);
        CorImgCloseArea(area);
    }
    EXPECT_EQ(command(frame, 23000, {26, reinterpret_cast<LONG_PTR>("AUTO")}), 0);
    double range[2] = {};
    ASSERT_EQ(CorImgControl(record->image, COR_CTL_INTENSITY_RANGE, 0, 0, range), 0);
    EXPECT_EQ(range[0], 17.0);
    EXPECT_EQ(range[1], 255.0);
    EXPECT_EQ(command(frame, 2099, {}), -4);
    // Show commands: the tool serves the values that do not open its window.
    EXPECT_EQ(command(frame, 4020, {0}), -4);
    EXPECT_EQ(command(frame, 4020, {1}), 0);
    EXPECT_EQ(command(frame, 15060, {2}), -4);
    EXPECT_EQ(command(frame, 15060, {3}), 0);
    EXPECT_EQ(command(frame, 10170, {0}), -4);
    EXPECT_EQ(command(frame, 10170, {5}), 0);
    EXPECT_EQ(command(frame, 23499, {}), -4);
}

// The paint brushes and the palette of the active palette image.
TEST_F(Script, paintCommandsSetTheBrushesAndThePalette)
{
    RegisterImageDocumentTemplates();
    EXPECT_EQ(command(frame, 17040, {1, 10, 20, 30}), 0);
    EXPECT_EQ(command(frame, 17030, {1, 5}), 0);
    EXPECT_EQ(command(frame, 17020, {0, 77}), 0);
    int32_t fore[6] = {}, back[6] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_FG_PAINT, reinterpret_cast<LPARAM>(fore));
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_BG_PAINT, reinterpret_cast<LPARAM>(back));
    EXPECT_EQ(fore[0], 10);
    EXPECT_EQ(fore[1], 20);
    EXPECT_EQ(fore[2], 30);
    EXPECT_EQ(fore[3], 5);
    EXPECT_EQ(back[4], 77);
    EXPECT_EQ(command(frame, 17199, {}), -4);

    // A palette image: entry 5 takes the colour; a grey image is left alone.
    ASSERT_GE(command(frame, 23110, {8, 8, 72, IMC_PALETTE, 1}), 0);
    const ImageWindowRecord* record = GetImageWindowRecord(GetActiveImageWindow());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(command(frame, 17010, {5, 1, 2, 3}), 0);
    unsigned char palette[768] = {};
    ASSERT_GE(CorImgControl(record->image, COR_CTL_PALETTE, 0, 0, palette), 0);
    EXPECT_EQ(palette[15], 1);
    EXPECT_EQ(palette[16], 2);
    EXPECT_EQ(palette[17], 3);
    EXPECT_EQ(command(frame, 17010, {300, 1, 2, 3}), -7);
}

TEST_F(Script, toolbarCommandsKeepTheToolbarScriptName)
{
    EXPECT_EQ(command(frame, 32201, {0}), 0);
    EXPECT_EQ(command(frame, 32200, {1}), -6) << "no toolbar script chosen";
    EXPECT_EQ(command(frame, 32201, {reinterpret_cast<LONG_PTR>("Tools.vtm")}), 0);
    char name[256] = {};
    EXPECT_EQ(command(frame, 32202, {1, reinterpret_cast<LONG_PTR>(name)}), 0);
    EXPECT_STREQ(name, "Tools.vtm");
    EXPECT_EQ(command(frame, 32202, {2, reinterpret_cast<LONG_PTR>(name)}), -7);
    EXPECT_EQ(command(frame, 32299, {}), -4);
    command(frame, 32201, {0});
}

// Commands of the tools go to the tool's macro entry (-3 when the tool is
// not installed); one command is not supported; the spreadsheet exchange
// commands reach the grid library.
TEST_F(Script, commandsOfToolsArePassedToTheirMacroEntries)
{
    RegisterImageDocumentTemplates();
    EXPECT_EQ(command(frame, 23140, {0}), -6) << "needs an image window";
    EXPECT_EQ(command(frame, 23030, {}), -6) << "the conversion tool's bilevel conversion needs an image";
    EXPECT_EQ(command(frame, 23340, {}), -6) << "the conversion tool's halftone strips need an image";
    EXPECT_EQ(command(frame, 26400, {99, 0, 0}), -7) << "the grid library refuses an unknown operation";
    EXPECT_EQ(command(frame, 5010, {}), -4) << "served by the calibration tool outside template mode";
    ASSERT_GE(command(frame, 23110, {8, 8, 72, 1, 1}), 0);
    EXPECT_EQ(command(frame, 23030, {0, 0, 0}), -7) << "the conversion tool refuses a bilevel conversion";
    EXPECT_EQ(command(frame, 23140, {0}), 0) << "the fill tool fills the grey image with the foreground colour";
    EXPECT_GE(command(frame, 23210, {1}), 0) << "the conversion tool flips the grey image into a new window";
    // Another attribute than the window name goes to the file library,
    // which is installed but serves no macro command here.
    char before[64] = {}, after[64] = {};
    GetWindowName(GetActiveImageWindow(), before, sizeof before);
    EXPECT_LT(command(frame, 23000, {25, reinterpret_cast<LONG_PTR>("text")}), 0);
    GetWindowName(GetActiveImageWindow(), after, sizeof after);
    EXPECT_STREQ(before, after);
}

// Without the scanner's menu item nothing opens, and VtScanShow returns at
// once instead of waiting for a scan that never ends.
TEST_F(Script, scanShowWithoutTheScannerDoesNotWait)
{
    harness::clearShownDialogs();
    EXPECT_EQ(command(frame, 21000, {}), 0);
    EXPECT_EQ(command(frame, 21010, {}), 0);
    EXPECT_EQ(GetMacroMessageWindow(), nullptr);
}

// VtAoiMultShow presses or releases the toolbar's multiple-AOI button;
// VtAoiMultAppend without a set shown does nothing.
TEST_F(Script, multipleAoiCommandsFollowTheToolbarButton)
{
    RegisterImageDocumentTemplates();
    EXPECT_EQ(command(frame, 2076, {1}), -6);
    ASSERT_GE(command(frame, 23110, {16, 16, 72, 1, 1}), 0);
    EXPECT_EQ(command(frame, 2075, {1}), 0);
    EXPECT_FALSE(IsToolbarButtonPressed(216));
    EXPECT_EQ(command(frame, 2076, {1}), 0);
    EXPECT_TRUE(IsToolbarButtonPressed(216));
    EXPECT_EQ(command(frame, 2075, {0}), 0);
    EXPECT_EQ(command(frame, 2076, {0}), 0);
    EXPECT_FALSE(IsToolbarButtonPressed(216));
}

// VtAoiShow (10) brings an AOI that lies outside the visible part back in,
// 10 pixels inside its left-top corner; one that is visible stays.
TEST_F(Script, aoiShowBringsAnAoiOutsideTheViewBackIn)
{
    RegisterImageDocumentTemplates();
    ASSERT_GE(command(frame, 23110, {2000, 2000, 72, 1, 1}), 0);
    HWND view = GetActiveImageWindow();
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    const int32_t box[4] = {20, 20, 60, 50};
    ASSERT_EQ(command(frame, 2000, {reinterpret_cast<LONG_PTR>(box)}), 0);
    EXPECT_EQ(command(frame, 2040, {10}), 0);
    EXPECT_EQ(record->aoiRect.left, 20) << "visible: stays";
    EXPECT_EQ(command(frame, 23360, {100}), 0);
    EXPECT_EQ(command(frame, 23200, {1500, 1500}), 0);
    ASSERT_GT(record->originX, 60) << "the window must scroll past the AOI; max " << record->maxOriginX << " shown "
                                   << record->displayRect.right << "x" << record->displayRect.bottom << " zoom "
                                   << record->zoom;
    EXPECT_EQ(command(frame, 2040, {10}), 0);
    EXPECT_EQ(record->aoiRect.left, record->originX + 10);
    EXPECT_EQ(record->aoiRect.top, record->originY + 10);
    EXPECT_EQ(record->aoiRect.right - record->aoiRect.left, 40);
}

// In template mode the save commands hand their file and format to the
// save dialog (request 169's block) and open it instead of saving.
TEST_F(Script, templateModeSaveOpensTheDialogWithTheDefaults)
{
    RegisterImageDocumentTemplates();
    ASSERT_GE(command(frame, 23110, {8, 8, 72, 1, 1}), 0);
    EXPECT_EQ(command(frame, 24000, {1}), 0);
    vtsys::harness::clearShownFileDialogs();
    vtsys::harness::setFileDialogResponder(
        [](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {}; });
    vtsys::harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(
        command(frame, 23290, {reinterpret_cast<LONG_PTR>("/tmp/out.tif"), reinterpret_cast<LONG_PTR>("TIF")}), 0);
    char* block = nullptr;
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_SHARED_BLOCK, reinterpret_cast<LPARAM>(&block));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "/tmp/out.tif");
    EXPECT_STREQ(block + std::strlen(block) + 1, "TIF");
    // The new-image command opens its dialog instead of making an image.
    const int windows = static_cast<int>(vtsys::harness::shownDialogs().size());
    EXPECT_EQ(command(frame, 23110, {8, 8, 72, 1, 1}), 0);
    EXPECT_GT(static_cast<int>(vtsys::harness::shownDialogs().size()), windows);
    vtsys::harness::setDialogResponder(nullptr);
    vtsys::harness::setFileDialogResponder(nullptr);
    EXPECT_EQ(command(frame, 24000, {0}), 0);
}

// ---- The output window's buffer

TEST_F(Script, theClosedWindowBufferKeepsTheNewestWholeLines)
{
    ResetOutput();
    std::string lines;
    for (int i = 0; lines.size() < 30000; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    AddOutputText(lines.c_str());
    std::string kept = OutputText();
    EXPECT_LE(kept.size(), kOutputLimit - 1);
    EXPECT_EQ(kept, lines.substr(lines.size() - kept.size()));
    // More text: whole lines go from the front.
    AddOutputText("last\r\n");
    kept = OutputText();
    EXPECT_LE(kept.size(), kOutputLimit - 1);
    EXPECT_EQ(kept.compare(0, 5, "line "), 0) << kept.substr(0, 20);
    EXPECT_EQ(kept.substr(kept.size() - 6), "last\r\n");
    ResetOutput();
}

// A text with the length the macro library passes arrives whole: the
// kept text has its NUL characters, the window shows it without them.
TEST_F(Script, outputTextWithNulCharactersArrivesWhole)
{
    ResetOutput();
    static const char text[] = "a\0b\r\n";
    EXPECT_EQ(command(frame, 26230, {reinterpret_cast<LONG_PTR>(text), 5}), 0);
    EXPECT_EQ(OutputText(), std::string("a\0b\r\n", 5));
    EXPECT_EQ(command(frame, 26200, {1}), 0);
    ASSERT_NE(GetOutputWindow(), nullptr);
    EXPECT_EQ(OutputText(), "ab\r\n");
    EXPECT_EQ(command(frame, 26230, {reinterpret_cast<LONG_PTR>(text), 5}), 0);
    EXPECT_EQ(command(frame, 26230, {reinterpret_cast<LONG_PTR>(text), -1}), 0);
    EXPECT_EQ(OutputText(), "ab\r\nab\r\na");
    EXPECT_EQ(command(frame, 26200, {0}), 0);
    ResetOutput();
}

// One text longer than 32767 characters is taken whole (its length does
// not wrap): its newest part is kept.
TEST_F(Script, regression_output_text_longer_than_16_bits)
{
    ResetOutput();
    std::string text(70000, 'a');
    text += "END";
    AddOutputText(text.c_str());
    const std::string kept = OutputText();
    ASSERT_EQ(kept.size(), kOutputLimit - 1);
    EXPECT_EQ(kept.substr(kept.size() - 3), "END");
    ResetOutput();
}

TEST_F(Script, openingTheWindowTakesTheBufferAndClosingGivesItBack)
{
    ResetOutput();
    AddOutputText("one\r\n");
    EXPECT_EQ(command(frame, 26200, {1}), 0);
    ASSERT_NE(GetOutputWindow(), nullptr);
    EXPECT_EQ(OutputText(), "one\r\n");
    EXPECT_EQ(command(frame, 26230, {reinterpret_cast<LONG_PTR>("two")}), 0);
    EXPECT_EQ(OutputText(), "one\r\ntwo");
    EXPECT_EQ(command(frame, 26200, {0}), 0);
    EXPECT_EQ(GetOutputWindow(), nullptr);
    EXPECT_EQ(OutputText(), "one\r\ntwo");
    const WORD stops[3] = {10, 20, 30};
    EXPECT_EQ(command(frame, 26240, {126, 3, reinterpret_cast<LONG_PTR>(stops)}), 0);
    EXPECT_EQ(command(frame, 26240, {125, 3, reinterpret_cast<LONG_PTR>(stops)}), -2);
    // Saving: mode 1 on a missing file creates it; an empty text saves nothing.
    const std::string saved = path + ".txt";
    unlink(saved.c_str());
    EXPECT_EQ(SaveOutput(saved.c_str(), true), 0);
    EXPECT_EQ(readFile(saved), "one\r\ntwo");
    EXPECT_EQ(command(frame, 26220, {}), 0);
    EXPECT_EQ(SaveOutput(saved.c_str(), false), -1);
    unlink(saved.c_str());
    ResetOutput();
}

// Saving into a new file over a good one: a write that fails (here the file
// size limit of the process) leaves the old file whole and no temporary.
TEST_F(Script, regression_failed_output_save_keeps_the_old_file)
{
    ResetOutput();
    const std::string saved = path + ".out.txt";
    scriptWriteText(saved, "good");
    AddOutputText("a text longer than the limit\r\n");
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = SaveOutput(saved.c_str(), false);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -992);
    EXPECT_EQ(readFile(saved), "good");
    EXPECT_NE(access((saved + ".tmp~").c_str(), F_OK), 0);
    // Without the limit the new text takes the old file's place.
    EXPECT_EQ(SaveOutput(saved.c_str(), false), 0);
    EXPECT_EQ(readFile(saved), "a text longer than the limit\r\n");
    EXPECT_NE(access((saved + ".tmp~").c_str(), F_OK), 0);
    unlink(saved.c_str());
    ResetOutput();
}

std::string clipboardText(HWND owner)
{
    std::string text;
    if (OpenClipboard(owner)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            text = static_cast<const char*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    return text;
}

void putOnClipboard(HWND owner, const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

TEST_F(Script, theOutputWindowOffersItsTextToReportsOnlyWhileItIsOpen)
{
    ResetOutput();
    AddOutputText("a\tb\r\n");
    rpttest::ReportClient generator;
    EXPECT_EQ(generator.object("Output Text"), nullptr);
    EXPECT_EQ(command(frame, 26200, {1}), 0);
    ASSERT_GT(Ui().output.reportObject, 0);
    EXPECT_EQ(generator.listed("Output Text"), 1u) << generator.services();
    HCONV conv = generator.object("Output Text");
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(generator.text(conv, "Data Objects").rfind("Output Text,", 0), 0u);
    EXPECT_EQ(generator.text(conv, "Output Text", CF_TEXT), "Output Text");
    AddOutputText("c");
    EXPECT_EQ(generator.text(conv, "Output Text", CF_OEMTEXT), "a\tb\r\nc");
    EXPECT_EQ(command(frame, 26200, {0}), 0);
    EXPECT_EQ(generator.listed("Output Text"), 0u);
    EXPECT_EQ(generator.object("Output Text"), nullptr);
    EXPECT_EQ(generator.text(conv, "Output Text", CF_OEMTEXT), "<none>");
    ResetOutput();
}

TEST_F(Script, theOutputWindowsEditMenuFollowsTheSelectionAndPasteKeepsTheLimit)
{
    ResetOutput();
    AddOutputText("first line\r\n");
    EXPECT_EQ(command(frame, 26200, {1}), 0);
    HWND window = GetOutputWindow();
    ASSERT_NE(window, nullptr);
    HWND edit = GetDlgItem(window, 211);
    HMENU bar = GetMenu(window);
    ASSERT_NE(bar, nullptr);
    HMENU editMenu = GetSubMenu(bar, 1);
    ASSERT_NE(editMenu, nullptr);
    auto enabled = [&](UINT id) {
        SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(editMenu), 1);
        return !(GetMenuState(editMenu, id, MF_BYCOMMAND) & MF_GRAYED);
    };
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    CloseClipboard();
    SendMessage(edit, EM_SETSEL, 0, 0);
    EXPECT_FALSE(enabled(3000));
    EXPECT_FALSE(enabled(3001));
    EXPECT_FALSE(enabled(3002));
    // Copy and cut the selected word.
    SendMessage(edit, EM_SETSEL, 0, 5);
    EXPECT_TRUE(enabled(3000));
    EXPECT_TRUE(enabled(3001));
    SendMessage(window, WM_COMMAND, 3001, 0);
    EXPECT_EQ(clipboardText(window), "first");
    EXPECT_TRUE(enabled(3002));
    SendMessage(window, WM_COMMAND, 3000, 0);
    EXPECT_EQ(OutputText(), " line\r\n");
    EXPECT_TRUE(enabled(2001));
    SendMessage(window, WM_COMMAND, 2001, 0);
    EXPECT_EQ(OutputText(), "first line\r\n");
    // A paste that goes past the limit drops the oldest text.
    std::string pasted;
    for (int i = 0; pasted.size() < kOutputLimit; ++i)
        pasted += "pasted " + std::to_string(i) + "\r\n";
    putOnClipboard(window, pasted);
    const LONG end = GetWindowTextLength(edit);
    SendMessage(edit, EM_SETSEL, end, end);
    SendMessage(window, WM_COMMAND, 3002, 0);
    const std::string text = OutputText();
    EXPECT_LE(text.size(), kOutputLimit);
    EXPECT_EQ(text, pasted.substr(pasted.size() - text.size()));
    // Print and the spreadsheet options neither change nor lose the text.
    SendMessage(window, WM_COMMAND, 117, 0);
    SendMessage(window, WM_COMMAND, 116, 0);
    EXPECT_EQ(OutputText(), text);
    SendMessage(window, WM_COMMAND, 2, 0);
    EXPECT_EQ(GetOutputWindow(), nullptr);
    ResetOutput();
}

} // namespace
