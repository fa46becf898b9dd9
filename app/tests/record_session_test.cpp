// The recording session (record dialog, recording window, the macro file it
// writes) and the line block that holds a macro file in memory.
#include "app.h"
#include "file_text.h"
#include "ui/macromsg.h"
#include "model/record.h"
#include "model/record_buffer.h"
#include "model/record_session.h"
#include "ui/record_dialogs.h"
#include "vtbas32.h"

#include <vtsys/harness.h>
#include <vtsys/windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Walks the chain from firstLine to the null next and copies each text, so the result stays valid
// when a later append moves the block the lines live in. An empty buffer gives an empty vector.
std::vector<std::string> texts(const MacroRecordBuffer& buffer)
{
    std::vector<std::string> lines;
    for (auto* line = buffer.firstLine; line; line = line->next)
        lines.emplace_back(line->text);
    return lines;
}

// Gives the kinds in file order, one number per line, so that a test can compare the whole
// classification of a file at once.
std::vector<int> kinds(const MacroRecordBuffer& buffer)
{
    std::vector<int> out;
    for (auto* line = buffer.firstLine; line; line = line->next)
        out.push_back(line->kind);
    return out;
}

// ---- The line block ----

class LineBlock : public ::testing::Test {
protected:
    // gtest runs this also after a failed ASSERT has left the test body early, so the shared
    // buffer is cleared on every path. A test that makes its own buffer has to clear it itself.
    void TearDown() override { ClearMacroBuffer(buffer); }
    MacroRecordBuffer buffer {};
};

// Pins the layout that an in-place rename depends on: header and text sit back to back in one
// block, and the line after a Sub starts no earlier than kSubLineReserve bytes behind the Sub's
// text.
TEST_F(LineBlock, EachTextFollowsItsHeaderAndSubLinesKeepRoomForARename)
{
    ASSERT_EQ(AppendBufferLine(buffer, "Sub A()", MACRO_LINE_SUB, false), 1);
    // The last argument asks for the indent: "x" is stored as "\tx", while the Sub line above
    // stays at the margin.
    ASSERT_EQ(AppendBufferLine(buffer, "x", MACRO_LINE_STATEMENT, true), 1);
    EXPECT_EQ(buffer.capacity, kMacroBlockStep);
    MacroRecordLine* sub = buffer.firstLine;
    EXPECT_EQ(sub->text, reinterpret_cast<char*>(sub + 1));
    EXPECT_GE(reinterpret_cast<char*>(sub->next) - sub->text, static_cast<long>(kSubLineReserve));
    EXPECT_STREQ(sub->next->text, "\tx");

    const std::string longName(73, 'n'); // "Sub " + 73 + "()" = 80 bytes with the terminator
    EXPECT_EQ(RenameSubLine(sub, longName.c_str()), 1);
    // One more character makes 81 bytes and is refused with 0. The text check below shows that the
    // refusal leaves the previous name in place and that the neighbour "\tx" was not overwritten.
    EXPECT_EQ(RenameSubLine(sub, (longName + "n").c_str()), 0);
    EXPECT_EQ(texts(buffer), (std::vector<std::string> {"Sub " + longName + "()", "\tx"}));
}

// A Sub line that comes last near the end of the block keeps its whole
// reservation inside the block: a rename writes no byte past it, and the
// next line goes in behind the reservation.
TEST_F(LineBlock, ASubLineAtTheEndOfTheBlockKeepsItsReservationInside)
{
    // The filler grows by one byte per pass, 160 lengths in all, so the Sub line that follows it
    // slides across the end of the first block. Some passes leave room for the full reservation
    // and others do not.
    for (size_t length = kMacroBlockStep - 200; length < kMacroBlockStep - 40; ++length) {
        MacroRecordBuffer b {};
        const std::string filler(length, 'f');
        ASSERT_EQ(AppendBufferLine(b, filler.c_str(), MACRO_LINE_STATEMENT, false), 1);
        ASSERT_EQ(AppendBufferLine(b, "Sub A()", MACRO_LINE_SUB, false), 1);
        // This pointer is used only until the next append, which may move the block. The rename
        // further down therefore fetches the line again through b.firstLine.
        const MacroRecordLine* sub = b.firstLine->next;
        // The end is computed from the capacity after the append, so it is right both for a block
        // that still has its first size and for one that had to grow.
        const char* blockEnd = reinterpret_cast<const char*>(b.firstLine) + b.capacity;
        EXPECT_LE(sub->text + kSubLineReserve, blockEnd) << length;
        ASSERT_EQ(AppendBufferLine(b, "x", MACRO_LINE_STATEMENT, false), 1);
        ASSERT_EQ(RenameSubLine(b.firstLine->next, std::string(73, 'n').c_str()), 1);
        EXPECT_EQ(texts(b), (std::vector<std::string> {filler, "Sub " + std::string(73, 'n') + "()", "x"})) << length;
        // This buffer belongs to the pass and not to the fixture, so TearDown does not reach it.
        ClearMacroBuffer(b);
    }
}

// Growth may move the block, and the lines point at each other and at their own texts. Reading the
// whole chain back afterwards shows that those pointers were carried over to the new place.
TEST_F(LineBlock, GrowingPastOneStepKeepsEveryLineInOrder)
{
    ASSERT_EQ(AppendBufferLine(buffer, "Sub Renamed()", MACRO_LINE_SUB, false), 1);
    std::vector<std::string> expected {"Sub Renamed()"};
    // Each stored text takes at least 54 bytes with its tab, before terminator and header, so 3000
    // of them come to more than 160000 bytes and force the block to grow.
    for (int i = 0; i < 3000; ++i) {
        const std::string text = "VtStep(" + std::to_string(i) + ", \"" + std::string(40, 'p') + "\")";
        ASSERT_EQ(AppendBufferLine(buffer, text.c_str(), MACRO_LINE_STATEMENT, true), 1);
        expected.push_back("\t" + text);
    }
    EXPECT_GT(buffer.capacity, kMacroBlockStep);
    // Growth goes in whole steps, so the capacity remains a multiple of kMacroBlockStep.
    EXPECT_EQ(buffer.capacity % kMacroBlockStep, 0);
    EXPECT_EQ(texts(buffer), expected);
    // The moved Sub line is still renamable in place.
    EXPECT_EQ(RenameSubLine(buffer.firstLine, std::string(73, 'm').c_str()), 1);
    // The longest name the reservation takes must still end before the next line, also after the
    // move.
    EXPECT_STREQ(buffer.firstLine->next->text, expected[1].c_str());

    // One line longer than a growth step gets a block large enough for it.
    const std::string huge(200000, 'h');
    ASSERT_EQ(AppendBufferLine(buffer, huge.c_str(), MACRO_LINE_STATEMENT, false), 1);
    EXPECT_EQ(texts(buffer).back(), huge);
    // One Sub line, 3000 statements and the huge line make 3002.
    EXPECT_EQ(MacroBufferLineCount(buffer), 3002);
}

// Checks the whole round trip: reading sorts the lines into kinds and counts, and writing must
// give back the same bytes, blank line and CR LF ends included.
TEST_F(LineBlock, AFileIsReadIntoKindsAndWrittenBackUnchanged)
{
    // The process id keeps test processes that run at the same time away from each other's file.
    const std::string path
        = std::string(std::getenv("XDG_DATA_HOME")) + "/lineblock-" + std::to_string(getpid()) + ".vtm";
    const std::string text
        = "Option Explicit\r\n\r\nSub First()\r\n'<c>A\r\n' the first\r\n\tret = VtA()\r\nEnd Sub\r\n"
          "Sub Helper(x As Long)\r\nEnd Sub\r\n";
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before it is read.
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(ReadMacroBuffer(buffer, path), 1);
    // In order: plain line, blank line, Sub without parameters (1), hot key comment (2),
    // description (3), statement, End Sub (4), Sub with a parameter (5), End Sub.
    EXPECT_EQ(kinds(buffer), (std::vector<int> {0, 0, 1, 2, 3, 0, 4, 5, 4}));
    EXPECT_EQ(buffer.subCount, 2);
    // Helper takes a parameter, so it counts as a Sub but not as a macro: two Subs, one macro.
    EXPECT_EQ(buffer.macroCount, 1);
    // The file says "First"; names are compared without regard to case.
    EXPECT_TRUE(MacroBufferHasSub(buffer, "first"));
    EXPECT_TRUE(MacroBufferHasSub(buffer, "Helper"));
    EXPECT_FALSE(MacroBufferHasSub(buffer, "Second"));
    // The comment '<c>A stands for Ctrl+A: 0x100 for Ctrl plus 65 for the letter gives 321. Ctrl+B
    // would be 322 and is free.
    EXPECT_TRUE(MacroBufferHotKeyUsed(buffer, 321));
    EXPECT_FALSE(MacroBufferHotKeyUsed(buffer, 322));

    // With the file gone, the text read back below can only come from WriteMacroBuffer, which
    // takes the path the buffer kept from the read.
    unlink(path.c_str());
    ASSERT_EQ(WriteMacroBuffer(buffer), 1);
    EXPECT_EQ(readFile(path), text);
    EXPECT_EQ(ReadMacroBuffer(buffer, path + ".missing"), -1);
    EXPECT_EQ(MacroBufferLineCount(buffer), 9); // a failed read keeps the lines
    unlink(path.c_str());
}

// Position 0 is no key, 1 to 12 are F1 to F12 (position + 111), 13 to 38 are A to Z (position +
// 52) and 39 to 48 are 0 to 9 (position + 9). Ctrl adds 0x100 and Shift 0x200: position 15 with
// both is 67 + 0x300 = 0x343. Position 0 stays 0 even with Ctrl. A leading "!" in the entry marks
// a key that cannot be chosen.
TEST(RecordKeys, HotKeyCodesAndTheKeysThatCannotBeChosen)
{
    struct Case {
        int position;
        bool ctrl, shift;
        int code;
        const char* entry;
    } cases[] = {
        {0, true, false, 0, "(none)"},
        {1, false, false, 112, "!F1"},
        {7, false, false, 118, "F7"},
        {10, true, false, 0x179, "!F10"},
        {12, false, true, 0x27B, "F12"},
        {13, true, false, 0x141, "A"},
        {15, true, true, 0x343, "!C"},
        {38, false, false, 90, "!Z"},
        {39, true, false, 0x130, "0"},
        {48, false, false, 57, "!9"},
    };
    ResetRecordingSession();
    for (const Case& c : cases) {
        EXPECT_EQ(RecordHotKeyCode(c.position, c.ctrl, c.shift), c.code) << c.position;
        // Cleared for each pass, so that text from the previous key cannot satisfy the comparison.
        char entry[16] = {};
        ASSERT_EQ(RecordKeyListEntry(c.position, c.ctrl, c.shift, entry, sizeof entry), 1);
        EXPECT_STREQ(entry, c.entry) << c.position;
    }
    char entry[16];
    // The list has 49 entries, 0 to 48, so 49 is the first position past its end and is answered
    // with 0.
    EXPECT_EQ(RecordKeyListEntry(49, false, false, entry, sizeof entry), 0);
}

// ---- The recording session ----

struct EditorCall {
    LONG code;
    LONG_PTR argument;
    // A copy taken at the moment of the call, since the caller may reuse its buffer afterwards. A
    // null pointer is kept as an empty string.
    std::string text;
};
std::vector<EditorCall> g_editorCalls;
// The answer to VTB_SAVE: 0 plays an editor that saved nothing, 1 one that wrote the file itself.
LONG g_editorSaves = 0;
// The file the fake editor claims to show. VTB_OPEN sets it and VTB_FILENAME with argument 0
// reports it back.
std::string g_editorFile;

// Stands in for the macro editor: it logs each call in order and answers just enough for the
// session to go on. Codes without a case of their own get 0.
LONG fakeEditor(LONG code, LONG_PTR argument, LPSTR text)
{
    g_editorCalls.push_back({code, argument, text ? text : ""});
    // For this code the text is an output buffer, which the caller must have made at least
    // MAX_PATH bytes long.
    if (code == VTB_FILENAME && argument == 0 && text)
        std::snprintf(text, MAX_PATH, "%s", g_editorFile.c_str());
    if (code == VTB_OPEN && text)
        g_editorFile = text;
    return code == VTB_SAVE ? g_editorSaves : 0;
}

int g_menuRebuilds = 0;

// Fills the record dialog the way a user would and presses OK.
void fillRecordDialog(HWND dialog, const char* name, const char* description, bool ctrl, int key)
{
    SetDlgItemText(dialog, IDC_RECORD_NAME, name);
    SetDlgItemText(dialog, IDC_RECORD_DESCRIPTION, description);
    if (ctrl) {
        // CheckDlgButton changes the box without sending a notification, so the click is sent by
        // hand. It has to come before the key is chosen, because Ctrl decides which keys are
        // available: A can be taken only with it.
        CheckDlgButton(dialog, IDC_RECORD_CTRL, BST_CHECKED);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_RECORD_CTRL, BN_CLICKED), 0);
    }
    // LB_SETCURSEL does not notify the dialog either, hence the LBN_SELCHANGE that follows. The
    // key is a list position, as in RecordHotKeyCode: 0 for none, 13 for A.
    SendDlgItemMessage(dialog, IDC_RECORD_KEY, LB_SETCURSEL, static_cast<WPARAM>(key), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_RECORD_KEY, LBN_SELCHANGE), 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

// The session, its buffers and the editor hook are global to the process, so SetUp puts each of
// them into a known state and TearDown takes the test's responders and leftovers away again.
class RecordingSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::string(std::getenv("XDG_DATA_HOME")) + "/session-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(getpid());
        // Only the outer folder is made here. Scripts and the macro file stay missing until
        // writeScript is called, which the tests of a missing script build on.
        mkdir(folder.c_str(), 0700);
        script = folder + "/Scripts/Default.vtm";
        unlink(script.c_str());
        unlink((folder + "/toolbar.vtm").c_str());
        ResetRecordingSession();
        ClearMacroBuffer(CurrentMacroBuffer());
        ClearMacroBuffer(ToolbarScriptBuffer());
        // Set after the clear above, so that clearing the buffer cannot take the path away again.
        std::snprintf(CurrentMacroBuffer().path, MAX_PATH, "%s", script.c_str());
        SetMacroEditorControl(&fakeEditor);
        SetMacroMenuRebuilder([] { ++g_menuRebuilds; });
        g_editorCalls.clear();
        g_editorSaves = 0;
        g_editorFile.clear();
        g_menuRebuilds = 0;
        SetScriptRunFlag(0);
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        // The responders may hold references to locals of the test body, which has ended by now,
        // so they must be gone before anything could open a dialog or message box.
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        ResetRecordingSession();
        ClearMacroBuffer(CurrentMacroBuffer());
        ClearMacroBuffer(ToolbarScriptBuffer());
        SetTemplateMode(0);
    }
    void writeScript(const std::string& text)
    {
        mkdir((folder + "/Scripts").c_str(), 0700);
        std::ofstream(script, std::ios::binary) << text;
    }
    // Hands the statement over the way the message does: kind in wParam, text pointer in lParam.
    // The call is direct, so the string only has to live until it returns. Kind 0 is a statement
    // whose result is kept, 1 a plain line.
    static void record(int kind, const std::string& text)
    {
        HandleMacroRecord(nullptr, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(text.c_str()));
    }
    static void pressInRecordingWindow(int id)
    {
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on and reports
        // its own checks as well.
        ASSERT_NE(GetRecordingWindow(), nullptr);
        SendMessage(GetRecordingWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    // Sets the box first and then sends the click, because the handler is to find the new state
    // when it runs.
    static void check(int id)
    {
        CheckDlgButton(GetRecordingWindow(), id, BST_CHECKED);
        pressInRecordingWindow(id);
    }
    std::string folder;
    std::string script;
};

// Follows one recording from dialog to file, and ends with the checks that the buffer is no longer
// dirty, the menu was rebuilt once and the editor shows the script.
TEST_F(RecordingSession, ARecordedMacroIsAddedToTheScriptFile)
{
    writeScript("Option Explicit\r\n\r\nSub Old()\r\nEnd Sub\r\n");
    vtsys::harness::setDialogResponder([](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        SetDlgItemText(dialog, IDC_RECORD_NAME, "  ");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        SendMessage(dialog, WM_COMMAND, IDOK, 0); // a blank name is not taken
        EXPECT_TRUE(IsWindow(dialog));
        fillRecordDialog(dialog, "My Macro", "does things", true, 13 /* A */);
    });
    StartRecording(nullptr);
    ASSERT_EQ(GetRecordingFlag(), 1);
    ASSERT_NE(GetRecordingWindow(), nullptr);
    char name[MAX_PATH] = {};
    EXPECT_EQ(CopyRecordTarget(reinterpret_cast<LPARAM>(name)), 1);
    // A blank is not possible in a Sub name, so it was turned into an underscore.
    EXPECT_STREQ(name, "My_Macro");

    record(0, "VtOne()");
    record(1, "Dim a");
    // Ticking the box switches the mode and is itself recorded: it turns up below as the last
    // statement, VtTemplateMode(1).
    check(IDC_RECORDING_TEMPLATE);
    EXPECT_EQ(GetTemplateMode(), 1);
    pressInRecordingWindow(IDOK);

    EXPECT_EQ(GetRecordingFlag(), 0);
    EXPECT_EQ(GetRecordingWindow(), nullptr);
    // The old text stays byte for byte in front. Behind it come a blank line, the Sub with its hot
    // key and description comments, the indented statements and a closing blank line.
    EXPECT_EQ(readFile(script),
        "Option Explicit\r\n\r\nSub Old()\r\nEnd Sub\r\n\r\nSub My_Macro()\r\n'<c>A\r\n' does things\r\n"
        "\tret = VtOne()\r\n\tDim a\r\n\tret = VtTemplateMode(1)\r\nEnd Sub\r\n\r\n");
    EXPECT_EQ(CurrentMacroBuffer().macroCount, 2);
    EXPECT_EQ(CurrentMacroBuffer().dirty, 0);
    EXPECT_EQ(g_menuRebuilds, 1);
    // The editor is told to leave its pause state and to show the file.
    ASSERT_GE(g_editorCalls.size(), 3u);
    // The open is the last call but one; the size check above keeps this index valid.
    const auto& open = g_editorCalls[g_editorCalls.size() - 2];
    EXPECT_EQ(open.code, VTB_OPEN);
    EXPECT_EQ(open.text, script);
}

TEST_F(RecordingSession, StatementsRecordedBeforeTheScriptWasNamedDoNotReplaceIt)
{
    writeScript("Option Explicit\r\nSub Old()\r\nEnd Sub\r\n");
    // The session starts here with a buffer that has no script yet, so the stray statement lands
    // in memory that belongs to no file.
    ClearMacroBuffer(CurrentMacroBuffer());
    SetRecordingFlag(1);
    record(0, "VtStray()");
    SetRecordingFlag(0);
    const std::string previousDataFolder = GetUserDataFolder();
    // Scripts/Default.vtm below this folder is the test's script, which lets the session find it
    // without a path in the buffer. The setting is global to the process and is put back below.
    SetUserDataFolder(folder + "/");
    vtsys::harness::setDialogResponder([](HWND dialog) { fillRecordDialog(dialog, "New", "", false, 0); });
    StartRecording(nullptr);
    StopRecording();
    SetUserDataFolder(previousDataFolder);
    // Old is still there and VtStray is not. Without a hot key and a description, neither comment
    // line is written.
    EXPECT_EQ(readFile(script), "Option Explicit\r\nSub Old()\r\nEnd Sub\r\n\r\nSub New()\r\nEnd Sub\r\n\r\n");
}

TEST_F(RecordingSession, TheDialogsDefaultAnswerStartsNothing)
{
    writeScript("Option Explicit\r\n");
    StartRecording(nullptr); // no responder: the dialog ends with its default answer
    EXPECT_EQ(GetRecordingFlag(), 0);
    EXPECT_EQ(GetRecordingWindow(), nullptr);
    EXPECT_EQ(GetRecordTargetSelector(), 0);
    EXPECT_EQ(readFile(script), "Option Explicit\r\n");
}

// Cancel and closing the dialog start nothing, even with a name typed.
TEST_F(RecordingSession, CancelOrCloseOfTheDialogStartsNothing)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"cancel", WM_COMMAND, IDCANCEL},
        {"close", WM_CLOSE, 0},
    };
    writeScript("Option Explicit\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool shown = false;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            // Shows that the dialog really came up. Without this, the checks after it would also
            // pass if no dialog had been opened at all.
            shown = true;
            SetDlgItemText(dialog, IDC_RECORD_NAME, "Typed");
            SendMessage(dialog, c.message, c.wParam, 0);
            EXPECT_FALSE(IsWindowVisible(dialog)) << "ended at once";
        });
        StartRecording(nullptr);
        EXPECT_TRUE(shown);
        EXPECT_EQ(GetRecordingFlag(), 0);
        EXPECT_EQ(GetRecordingWindow(), nullptr);
        EXPECT_EQ(readFile(script), "Option Explicit\r\n");
    }
}

// Answering No leaves the disk as it was. Answering Yes creates the file before the record dialog
// opens, so it remains even though that dialog is then cancelled.
TEST_F(RecordingSession, AMissingScriptIsCreatedOnlyWhenTheUserAgrees)
{
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    StartRecording(nullptr);
    EXPECT_NE(access(script.c_str(), F_OK), 0);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find(script), std::string::npos);

    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    StartRecording(nullptr);
    EXPECT_EQ(readFile(script), "Option Explicit\r\n");
    EXPECT_EQ(GetRecordingFlag(), 0); // the record dialog was cancelled by default
}

// The refusal has to come before the dialog, so that nobody records a macro that cannot be stored.
// The message names the file and the actual reason, and the file keeps both its text and its mode.
TEST_F(RecordingSession, AReadOnlyScriptIsRefusedBeforeAnythingIsRecordedAndSaysSo)
{
    const std::string text = "Option Explicit\r\nSub Old()\r\nEnd Sub\r\n";
    writeScript(text);
    ASSERT_EQ(chmod(script.c_str(), 0444), 0);
    bool dialogShown = false;
    vtsys::harness::setDialogResponder([&dialogShown](HWND dialog) {
        dialogShown = true;
        fillRecordDialog(dialog, "New", "", false, 0);
    });
    StartRecording(nullptr);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(GetRecordingFlag(), 0);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    const std::string& said = vtsys::harness::shownMessageBoxes()[0].text;
    EXPECT_NE(said.find(script), std::string::npos) << said;
    EXPECT_NE(said.find("read-only"), std::string::npos) << said;
    EXPECT_EQ(said.find("size limit"), std::string::npos) << said;
    EXPECT_EQ(readFile(script), text);
    struct stat st { };
    ASSERT_EQ(stat(script.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    chmod(script.c_str(), 0644);
}

TEST_F(RecordingSession, ANameOrHotKeyAlreadyInTheFileIsRefused)
{
    // The number 321 in the comment is Ctrl+A, the other way of writing a hot key besides '<c>A.
    writeScript("Sub Taken()\r\n' 321\r\nEnd Sub\r\n");
    int attempts = 0;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        ++attempts;
        // Differs from "Taken" only in case and is refused all the same.
        fillRecordDialog(dialog, "taken", "", false, 0);
        EXPECT_TRUE(IsWindow(dialog)); // still open after the refusal
        // Ctrl+A is taken: its entry is grey and the selection moves on to B.
        fillRecordDialog(dialog, "Fresh", "", true, 13);
    });
    StartRecording(nullptr);
    // The refusal keeps the same dialog open instead of showing a new one, so the responder runs
    // once.
    EXPECT_EQ(attempts, 1);
    ASSERT_EQ(GetRecordingFlag(), 1);
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u); // only the name was refused
    StartRecording(nullptr);     // a second start ends the recording
    EXPECT_EQ(GetRecordingFlag(), 0);
    const std::string text = readFile(script);
    EXPECT_NE(text.find("Sub Fresh()\r\n'<c>B\r\nEnd Sub\r\n"), std::string::npos) << text;
}

// The key list shows the keys by their names; the ones that cannot be
// chosen (the program's own keys, a key another macro of the file has) are
// told apart by how they are drawn, never by a mark in their text.
TEST_F(RecordingSession, TheKeyListShowsKeyNamesAndTellsTheTakenOnesApart)
{
    writeScript("Sub Taken()\r\n' 321\r\nEnd Sub\r\n"); // Ctrl+A
    struct Row {
        int position;
        const char* text;
        bool grey;
    };
    const Row plain[] = {{0, "(none)", false}, {1, "F1", true}, {5, "F5", true}, {7, "F7", false}, {13, "A", true}};
    const Row ctrl[] = {{13, "A", true}, {14, "B", false}, {15, "C", true}, {39, "0", false}};
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_RECORD_KEY);
        auto expectRows = [&](const auto& rows) {
            // No key, 12 function keys, 26 letters and 10 digits make 49 rows, with or without
            // Ctrl.
            EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 49);
            for (const Row& r : rows) {
                char text[32] = {};
                SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(r.position), reinterpret_cast<LPARAM>(text));
                EXPECT_STREQ(text, r.text) << r.position;
                // The item data carries the mark for drawing, 1 for grey, while the text has no
                // "!" in front, unlike what RecordKeyListEntry returns.
                EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(r.position), 0), r.grey ? 1 : 0)
                    << r.text;
            }
        };
        expectRows(plain);
        CheckDlgButton(dialog, IDC_RECORD_CTRL, BST_CHECKED);
        // The click makes the dialog work out the rows anew: B becomes free with Ctrl, C stays
        // grey, and A is now grey because the file uses 321.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_RECORD_CTRL, BN_CLICKED), 0);
        expectRows(ctrl);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    StartRecording(nullptr);
    EXPECT_EQ(GetRecordingFlag(), 0);
}

TEST_F(RecordingSession, ShowWhileRecordingHandsEachLineToTheEditor)
{
    writeScript("Option Explicit\r\n");
    vtsys::harness::setDialogResponder([](HWND dialog) { fillRecordDialog(dialog, "Shown", "", false, 0); });
    StartRecording(nullptr);
    ASSERT_EQ(GetRecordingFlag(), 1);
    check(IDC_RECORDING_SHOW);
    EXPECT_EQ(GetShowWhileRecording(), 1);
    EXPECT_EQ(g_editorFile, script);
    // Drops the calls made by opening the file, so that the list below holds what the two
    // statements caused.
    g_editorCalls.clear();
    record(0, "VtShown(1)");
    record(1, "Dim b");
    std::vector<std::string> appended;
    for (const auto& call : g_editorCalls)
        if (call.code == VTB_APPENDLINE)
            appended.push_back(call.text);
    // The editor gets each line as it would stand in the file, with the tab and, for kind 0, the
    // "ret = ".
    EXPECT_EQ(appended, (std::vector<std::string> {"\tret = VtShown(1)", "\tDim b"}));

    // The editor saves the file with what it was shown; that file is read.
    g_editorSaves = 1;
    // Plays the editor's own save, on purpose without "Dim b". The count of 4 below then proves
    // that the file was read again: the recorded lines in memory would make at least 5.
    writeScript("Option Explicit\r\nSub Shown()\r\n\tret = VtShown(1)\r\nEnd Sub\r\n");
    pressInRecordingWindow(IDCANCEL);
    EXPECT_EQ(GetShowWhileRecording(), 0);
    EXPECT_EQ(CurrentMacroBuffer().macroCount, 1);
    EXPECT_EQ(MacroBufferLineCount(CurrentMacroBuffer()), 4);
}

// VTB_SAVE is answered with 0 here, so the session cannot rely on the editor and has to write the
// macro itself. Closing the recording window ends the recording like its buttons do.
TEST_F(RecordingSession, WithoutAnEditorThatSavesTheRecordingIsStillWritten)
{
    writeScript("Option Explicit\r\n");
    vtsys::harness::setDialogResponder([](HWND dialog) { fillRecordDialog(dialog, "Kept", "", false, 0); });
    StartRecording(nullptr);
    check(IDC_RECORDING_SHOW);
    record(0, "VtKept()");
    SendMessage(GetRecordingWindow(), WM_CLOSE, 0, 0);
    EXPECT_NE(readFile(script).find("Sub Kept()\r\n\tret = VtKept()\r\nEnd Sub\r\n"), std::string::npos);
}

TEST_F(RecordingSession, ARecordingForTheToolbarGoesIntoItsScriptAndTellsTheOwner)
{
    const std::string toolbar = folder + "/toolbar.vtm";
    std::ofstream(toolbar, std::ios::binary) << "Option Explicit\r\n";
    std::snprintf(ToolbarScriptBuffer().path, MAX_PATH, "%s", toolbar.c_str());
    // A real window is needed, because the end of the recording is announced by a message to it.
    HWND owner = CreateWindowEx(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);

    EXPECT_EQ(StartToolbarRecording(owner), 0); // default answer: cancelled
    EXPECT_EQ(GetRecordTargetSelector(), 0);

    vtsys::harness::setDialogResponder([](HWND dialog) { fillRecordDialog(dialog, "Button", "", false, 0); });
    EXPECT_EQ(StartToolbarRecording(owner), 1);
    record(0, "VtForButton()");
    pressInRecordingWindow(IDOK);
    EXPECT_EQ(readFile(toolbar), "Option Explicit\r\n\r\nSub Button()\r\n\tret = VtForButton()\r\nEnd Sub\r\n\r\n");
    // This test never creates the current script, so any text in it would have come from the
    // toolbar recording.
    EXPECT_EQ(readFile(script), ""); // the current script is not touched
    MSG msg {};
    // PeekMessage finds posted messages only, so this also checks that the notice is posted to the
    // owner and waits in the queue.
    ASSERT_TRUE(PeekMessage(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, kToolbarRecordingFinished);
    DestroyWindow(owner);
}

} // namespace
