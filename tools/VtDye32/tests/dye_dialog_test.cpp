// The dye manager's dialogs driven as a user drives them: a save or delete
// that fails says so and keeps what the user sees, choosing through the
// manager writes only the chosen name, and a session recorded through the
// dialogs replays headless to the same frames and files.
#include "batch_run.h"
#include "dye_tool_fixture.h"
#include "dyeids.h"
#include "numeric_typing.h"

#include "ksedit.h"

#include <array>
#include <cstring>
#include <sstream>

namespace dyetest {
namespace {

// Opens the dye manager for real and works its dialogs with window messages, then checks files,
// image tags, message boxes and recorded statements. The dialogs are modal, so a test first queues
// steps, each tied to a dialog caption, and the step itself must close its dialog before the call
// that opened it returns. The fixture starts each test with the dyes T520 and Red, collects the
// text of each message box and answers it through a function the test can replace. Most steps only
// gather what they saw into locals, which are compared once the manager has closed.
double editValue(HWND dialog, int id)
{
    double v = 0;
    SendMessage(GetDlgItem(dialog, id), KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

class DyeDialogs : public DyeToolInProgram {
protected:
    void SetUp() override
    {
        // The base class comes first because the dye folder used below is its work; a fatal
        // failure there ends the set-up here too.
        ASSERT_NO_FATAL_FAILURE(DyeToolInProgram::SetUp());
        // T520 has no colour keys and Red has all three, so the tests can tell a colour derived
        // from the wavelength from one that was stored. The pair 520 and 488 is what new dyes made
        // from T520 are expected to carry.
        writeFile(folder + "T520.vtd", "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n");
        writeFile(folder + "Red.vtd",
            "[Definition]\r\nWavelength=610\r\nExcitationWavelength=580\r\nRed=200\r\n"
            "Green=120\r\nBlue=37\r\n");
        // The responder looks up `answer` at each box, so a test can put in another function after
        // the set-up, even between two cases. The text is noted before the answer is given.
        vtsys::harness::setMessageBoxResponder([this](const vtsys::harness::ShownMessageBox& box) {
            messages.push_back(box.text);
            return answer(box);
        });
    }
    // Shows the manager from the menu.
    int showManager()
    {
        // The steps must be in place before the entry is called, since it returns only after the
        // manager has closed.
        steps.install();
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        EXPECT_NE(entry, nullptr);
        // The fallback of -99 cannot be mistaken for the 0 or -1 that the menu itself answers.
        return entry ? entry(nullptr, frame, 0, 0, 0, 1, nullptr) : -99;
    }
    bool said(const std::string& part) const
    {
        // An empty text counts as said even when no box was shown, so that a table of cases can
        // use "" for nothing expected.
        if (part.empty())
            return true;
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }

    Steps steps;
    std::vector<std::string> messages;
    // No is the default, which lets a changed dye be closed without saving it.
    std::function<int(const vtsys::harness::ShownMessageBox&)> answer
        = [](const vtsys::harness::ShownMessageBox&) { return IDNO; };
};

// The colour slider: its arrows move it one nanometre, its page 25, the
// thumb where it is dropped, never past 300-800 nm (positions 0-500); the
// end of a scroll leaves it.
TEST_F(DyeDialogs, TheColourSliderStepsByLinesAndPagesWithinItsRange)
{
    // The rows are run in order on one slider, each starting where the last one ended: 200 + 25 =
    // 225, + 1 = 226, - 25 = 201, - 1 = 200. From 490 a page right would be 515 and stops at 500;
    // from 10 a page left would be -15 and stops at 0. The thumb value counts only for the two
    // thumb codes, so the 100 sent with the end of the scroll must have no effect.
    const struct {
        int code;
        int thumb;
        int position;
    } steps_[] = {
        {SB_THUMBPOSITION, 200, 200},
        {SB_PAGERIGHT, 0, 225},
        {SB_LINERIGHT, 0, 226},
        {SB_PAGELEFT, 0, 201},
        {SB_LINELEFT, 0, 200},
        {SB_THUMBTRACK, 490, 490},
        {SB_PAGERIGHT, 0, 500},
        {SB_LINERIGHT, 0, 500},
        {SB_ENDSCROLL, 100, 500},
        {SB_THUMBPOSITION, 10, 10},
        {SB_PAGELEFT, 0, 0},
        {SB_LINELEFT, 0, 0},
    };
    std::vector<int> positions;
    steps.steps
        = {{dye::kManagerCaption, [&](HWND d) {
                chooseEntry(d, dye::kNameList, "T520");
                HWND slider = GetDlgItem(d, dye::kSlider);
                for (const auto& step : steps_) {
                    SendMessage(d, WM_HSCROLL, MAKEWPARAM(step.code, step.thumb), reinterpret_cast<LPARAM>(slider));
                    // Reads the position from the control itself after each message, as the dialog
                    // moves the thumb and the message returns nothing of use.
                    positions.push_back(static_cast<int>(SendMessage(slider, SBM_GETPOS, 0, 0)));
                }
                press(d, IDCANCEL);
            }}};
    EXPECT_EQ(showManager(), 0);
    // Fatal, because the loop below uses the same index in both lists.
    ASSERT_EQ(positions.size(), std::size(steps_));
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], steps_[i].position) << "step " << i;
}

TEST_F(DyeDialogs, AFailedSaveSaysSoAndKeepsTheEdits)
{
    // The two ways of spoiling lead to the two failures of saveDye: without the folder the write
    // itself fails, while the write-protected file is turned down before any write is tried.
    const struct {
        const char* name;
        std::function<void(const std::string& folder)> spoil;
        const char* why;
    } cases[] = {
        {"the folder is gone", [](const std::string& f) { removeFolder(f); }, "could not be written"},
        {"the file is read-only", [](const std::string& f) { chmod((f + "T520.vtd").c_str(), 0444); }, "read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case takes the whole folder away, so the folder and the file are made anew for
        // each case. When the folder is still there this call fails without effect.
        mkdir(folder.c_str(), 0700);
        writeFile(folder + "T520.vtd", "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n");
        messages.clear();
        bool checked = false;
        steps.steps = {{dye::kManagerCaption, [&](HWND d) {
                            chooseEntry(d, dye::kNameList, "T520");
                            // Typing a different emission is what makes the dye count as changed
                            // and enables Save.
                            tooltest::typeInto(d, dye::kEmissionEdit, "530");
                            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, dye::kSaveButton)));
                            // Spoiled only now, after the dye was loaded and edited, so that the
                            // save is the first thing to meet the problem.
                            c.spoil(folder);
                            press(d, dye::kSaveButton);
                            EXPECT_TRUE(said(std::string("The dye T520 was not saved: ") + ""));
                            EXPECT_TRUE(said(c.why));
                            // The edit stays, marked as not saved.
                            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, dye::kSaveButton)));
                            EXPECT_EQ(editValue(d, dye::kEmissionEdit), 530.0);
                            EXPECT_EQ(selectedEntry(d, dye::kNameList), "T520");
                            // Closing asks again; No drops the edits.
                            messages.clear();
                            // The default answer No lets the manager close here; without an answer
                            // that closes it the menu call would not return.
                            press(d, IDCANCEL);
                            EXPECT_TRUE(said("was changed"));
                            checked = true;
                        }}};
        EXPECT_EQ(showManager(), 0);
        EXPECT_TRUE(checked);
        // Neither the failed save nor the cancelled manager may leave a statement behind.
        EXPECT_EQ(RecordedText().find("VtDye"), std::string::npos) << RecordedText();
        // Makes the file writable again after the read-only case, so that it can be rewritten or
        // removed later.
        chmod((folder + "T520.vtd").c_str(), 0644);
    }
}

TEST_F(DyeDialogs, AFailedDeleteSaysSoAndRecordsNothing)
{
    bool checked = false;
    // Yes goes only to the question before a delete; other boxes, such as the one about the
    // failure, get a plain OK.
    answer = [](const vtsys::harness::ShownMessageBox& box) {
        return box.text.find("Delete the dye") != std::string::npos ? IDYES : IDOK;
    };
    steps.steps = {{dye::kManagerCaption, [&](HWND d) {
                        chooseEntry(d, dye::kNameList, "T520");
                        // Another program takes the file away.
                        std::remove((folder + "T520.vtd").c_str());
                        // The dialog still lists T520 although its file is gone, so deleteDye
                        // meets ENOENT and gives the words for a missing dye rather than those for
                        // a file that could not be deleted.
                        press(d, dye::kDeleteButton);
                        EXPECT_TRUE(said("The dye T520 was not deleted: there is no dye file of T520"));
                        // A delete that works loads the first dye left.
                        messages.clear();
                        chooseEntry(d, dye::kNameList, "Red");
                        // The same dialog then deletes a dye that does exist, which shows that the
                        // earlier failure did not leave it stuck and gives the record one delete
                        // to hold.
                        press(d, dye::kDeleteButton);
                        EXPECT_FALSE(said("not deleted"));
                        checked = true;
                        press(d, IDCANCEL);
                    }}};
    EXPECT_EQ(showManager(), 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(exists(folder + "Red.vtd"));
    const std::string recorded = RecordedText();
    // Only the delete that worked is recorded; a replay would otherwise stop at a dye that was
    // never removed by the session.
    EXPECT_EQ(recorded.find("VtDyeDelete(\"T520\")"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtDyeDelete(\"Red\")"), std::string::npos) << recorded;
}

// VtDyeSelect reads the caller's buffer and writes only the chosen name
// into it, on OK.
TEST_F(DyeDialogs, SelectLeavesTheCallersBufferUnlessADyeIsChosen)
{
    // The start text decides which dye is shown first. "A  " and "T " are one character once
    // trimmed and count as no choice, so the list opens on Red; "T520   " is trimmed to a full
    // name; "T5" has two characters and finds T520 by its beginning.
    const struct {
        const char* name;
        const char* start;
        bool ok;
        const char* choose;
        int result;
        const char* after;
        const char* shownFirst;
    } cases[] = {
        {"cancelled after one character and a blank", "A  ", false, nullptr, -10, "A  ", "Red"},
        {"cancelled after a name and blanks", "T520   ", false, nullptr, -10, "T520   ", "T520"},
        {"chosen after one character", "T ", true, "Red", 0, "Red", "Red"},
        {"a prefix", "T5", true, nullptr, 0, "T520", "T520"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[MAX_PATH];
        // Filled with a visible byte so that the last check can see a write beyond the name. When
        // "T520" replaces "T5" the terminator lands at index 4, and index 5 must still be x.
        std::memset(buffer, 'x', sizeof buffer);
        std::strcpy(buffer, c.start);
        std::string shown;
        steps.steps = {{dye::kManagerCaption, [&](HWND d) {
                            shown = selectedEntry(d, dye::kNameList);
                            if (c.choose)
                                chooseEntry(d, dye::kNameList, c.choose);
                            press(d, c.ok ? IDOK : IDCANCEL);
                        }}};
        // The command is called directly here rather than through showManager, so the steps have
        // to be installed by hand.
        steps.install();
        EXPECT_EQ(VtDyeSelect(buffer), c.result);
        EXPECT_STREQ(buffer, c.after);
        EXPECT_EQ(shown, c.shownFirst);
        // Past the terminator nothing was touched.
        EXPECT_EQ(buffer[std::strlen(buffer) + 1], 'x');
    }
    // Choosing through the command records nothing, not even on OK; the statement is written only
    // when the manager was opened from the menu.
    EXPECT_EQ(RecordedText().find("VtDye"), std::string::npos) << RecordedText();
}

// ---- A session through the dialogs, replayed headless ----

const char* kReplayHead = "Sub Stamps()\r\n"
                          " Dim f As Long, e As Double, x As Double, s As String, r As Long, at As Long\r\n"
                          " For f = 0 To 2\r\n"
                          "  e = 0: x = 0\r\n"
                          "  r = VtDocGetPropDbl(DOCSEL_ACTIVE, DOCPROP_EMWAVELENGTH, f, e)\r\n"
                          "  r = VtDocGetPropDbl(DOCSEL_ACTIVE, DOCPROP_EXWAVELENGTH, f, x)\r\n"
                          "  s = Space$(256)\r\n"
                          "  r = VtDocGetPropStr(DOCSEL_ACTIVE, DOCPROP_CHANNELNAME, f, s)\r\n"
                          "  at = InStr(s, Chr$(0))\r\n"
                          "  If at > 0 Then s = Left$(s, at - 1)\r\n"
                          "  Print \"frame \" & CStr(f) & \" \" & CStr(e) & \" \" & CStr(x) & \" \" & RTrim$(s)\r\n"
                          " Next f\r\n"
                          "End Sub\r\n";

// Turns the recorded text into the body of a macro: each statement is indented and ends in a
// carriage return and line feed, and blank lines are dropped.
std::string macroLines(const std::string& recorded)
{
    std::string lines;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines += " " + line + "\r\n";
    return lines;
}

TEST_F(DyeDialogs, ASessionThroughTheDialogsReplaysHeadlessToTheSameFramesAndFiles)
{
    if (!pythonHas("numpy") || !pythonHas("configparser"))
        GTEST_SKIP() << "numpy or python3 is missing";
    const CORIMG image = openImage(3);
    // Yes to all questions, so that none of them holds up the session.
    answer = [](const vtsys::harness::ShownMessageBox&) { return IDYES; };
    // Both apply dialogs have the same caption and are served by the same step; this counter tells
    // the first from the second.
    int applies = 0;
    steps.steps = {
        {dye::kManagerCaption,
            [&](HWND d) {
                // T520 is chosen first because the new dye takes its wavelengths, 520 and 488,
                // from the dye shown.
                chooseEntry(d, dye::kNameList, "T520");
                press(d, dye::kAddButton);
                EXPECT_EQ(selectedEntry(d, dye::kNameList), "Session Dye");
                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, dye::kApplyButton)));
                // The apply dialog opens and is finished by its own step inside this call, so Red
                // is chosen only after the first apply is done.
                press(d, dye::kApplyButton);
                chooseEntry(d, dye::kNameList, "Red");
                press(d, dye::kApplyButton);
                SendMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }},
        {dye::kNewCaption,
            [&](HWND d) {
                // The blanks are typed on purpose: the name has to come out as "Session Dye" in
                // the list, the file and the record.
                SetDlgItemText(d, dye::kNewName, "  Session Dye ");
                press(d, IDOK);
            }},
        {dye::kApplyCaption,
            [&](HWND d) {
                HWND list = GetDlgItem(d, dye::kFrameChoice);
                // The image's range is the whole image: all frames first,
                // then the active frame.
                EXPECT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 2);
                if (applies++ == 0) {
                    EXPECT_EQ(selectedEntry(d, dye::kFrameChoice), "All frames");
                    CheckDlgButton(d, dye::kTintBox, BST_CHECKED);
                } else {
                    // Entry 1 is the active frame, after all frames at entry 0.
                    SendMessage(list, CB_SETCURSEL, 1, 0);
                    CheckDlgButton(d, dye::kTintBox, BST_UNCHECKED);
                }
                press(d, IDOK);
            }},
    };
    // Drops what was recorded before the session, so that the replay gets the session's own
    // statements.
    ResetStatementBuffer();
    ASSERT_EQ(showManager(), 0);
    ASSERT_EQ(applies, 2);
    const std::string recorded = RecordedText();
    // Each search starts at the statement found before, so the four must appear in this order and
    // not merely somewhere in the text.
    size_t at = 0;
    for (const char* step : {"VtDyeAdd(\"Session Dye\", 520, 488)", "VtDyeApply(\"Session Dye\", APPLYTO_IMAGE, 1)",
             "VtDyeApply(\"Red\", APPLYTO_FRAME, 0)", "VtDyeSelect(\"Red\")"}) {
        const size_t found = recorded.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << recorded;
        at = found;
    }
    // What the session made: the new dye's file, and frames stamped with
    // it (the first one again with Red, its name kept), tinted in the
    // spectrum colour of 520 nm.
    BYTE c[3] = {};
    // The new dye stores no colour of its own, so its tint is the colour worked out from 520 nm.
    DyeWavelengthToRGB(520, c);
    // The expected ramps are computed by numpy and not by tintTable, so that an error there cannot
    // confirm itself.
    const std::vector<int> ramps = numpyTable(c[0], c[1], c[2]);
    std::string frames;
    for (int f = 0; f < 3; ++f) {
        // Frame 0 is expected to have the same table as the others: Red was applied to it without
        // tinting, which leaves the table of the first apply in place.
        EXPECT_EQ(tableValues(table(image, f)), ramps) << f;
        std::ostringstream line;
        // Uses the same layout as the macro's Print line, so that the text can be compared
        // directly with the replay's output.
        line << "frame " << f << " " << number(image, -879, f) << " " << number(image, -864, f) << " "
             << text(image, -878, f) << "\n";
        frames += line.str();
    }
    // Frame 0 has Red's wavelengths but still the name Session Dye, as stampFrames writes a name
    // only on a frame that has none.
    EXPECT_EQ(frames, "frame 0 610 580 Session Dye\nframe 1 520 488 Session Dye\nframe 2 520 488 Session Dye\n");
    const std::string file = configparserView(folder + "Session Dye.vtd");
    EXPECT_EQ(file, "Definition/ExcitationWavelength=488\nDefinition/Wavelength=520\n");

    // The statements replayed headless over a folder as the session found
    // it and the same image.
    const std::string again = freshFolder("replay");
    // Without the new dye in it, so that the replay has to make that file itself.
    writeFile(again + "T520.vtd", "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n");
    writeFile(again + "Red.vtd",
        "[Definition]\r\nWavelength=610\r\nExcitationWavelength=580\r\nRed=200\r\n"
        "Green=120\r\nBlue=37\r\n");
    // The macro first points the dye folder at the copy and creates an image of three frames, then
    // runs the recorded statements and prints the stamps. The folder must be set first, or the
    // dyes would be read from and written to another place.
    const batch_run::Outcome o = batch_run::runMacro("Replay",
        std::string(kReplayHead) + "Sub Replay()\r\n Dim ret As Long, doc As Long\r\n ret = VtDyeSetStr(\"\", 10, \""
            + again + "\")\r\n doc = VtWsCreateEx(16, 12, 72, IMC_GRAY, 3)\r\n" + macroLines(recorded)
            + " Print \"last \" & CStr(ret)\r\n Stamps\r\nEnd Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // Compares the whole output, so an extra line or a differing stamp on one frame fails it; the
    // recorded statements are shown to help find the cause.
    EXPECT_EQ(o.out, "last 0\n" + frames) << recorded << o.err;
    EXPECT_EQ(configparserView(again + "Session Dye.vtd"), file);
    removeFolder(again);
    // Takes the modified mark off again, so that the changed image does not raise a question when
    // it is closed.
    CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
}

} // namespace
} // namespace dyetest

namespace dyetest {
namespace {

// The apply dialog offers the frames the image has: the selected range
// first when it is not the whole image, all frames, and the active frame
// when there is more than one; a list of one entry is disabled.
TEST_F(DyeDialogs, TheApplyListOffersTheFramesTheImageHas)
{
    // A range gives its first frame, its count and whether it is switched on. First 1 and count 2
    // of 4 frames is less than the image, so it gets an entry of its own; 0 and 3 of 3 is the
    // whole image and does not. A range that is switched off is still offered, but only after a
    // question.
    const struct {
        const char* name;
        int frames;
        COR_FRAME_RANGE range;
        std::vector<std::string> entries;
        bool asked;
    } cases[] = {
        {"one frame", 1, {0, 1, 1}, {"All frames"}, false},
        {"three frames", 3, {0, 3, 1}, {"All frames", "Active frame only"}, false},
        {"a range of two", 4, {1, 2, 1}, {"Selected frames", "All frames", "Active frame only"}, false},
        {"a range switched off", 4, {1, 2, 0}, {"Selected frames", "All frames", "Active frame only"}, true},
    };
    answer = [](const vtsys::harness::ShownMessageBox&) { return IDYES; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = openImage(c.frames);
        COR_FRAME_RANGE range = c.range;
        // Set before the manager opens, since the entries depend on the range the image has then.
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
        messages.clear();
        std::vector<std::string> entries;
        bool enabled = false;
        steps.steps = {{dye::kManagerCaption,
                           [&](HWND d) {
                               // Returns after the apply dialog was cancelled by its own step; in
                               // the switched-off case the question comes up within this call too,
                               // and Yes lets it go on.
                               press(d, dye::kApplyButton);
                               press(d, IDCANCEL);
                           }},
            {dye::kApplyCaption, [&](HWND d) {
                 HWND list = GetDlgItem(d, dye::kFrameChoice);
                 const auto n = SendMessage(list, CB_GETCOUNT, 0, 0);
                 for (int i = 0; i < n; ++i) {
                     char text[100] = {};
                     SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                     entries.emplace_back(text);
                 }
                 // Read while the dialog exists, as its window is gone by the time the results are
                 // compared.
                 enabled = IsWindowEnabled(list);
                 press(d, IDCANCEL);
             }}};
        EXPECT_EQ(showManager(), 0);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(enabled, c.entries.size() > 1);
        EXPECT_EQ(said("switched off"), c.asked);
        // Leaves no image open, so that the next case works on its own one as the active image.
        CloseAllImages();
    }
    // All the apply dialogs were cancelled, so not one apply may be recorded.
    EXPECT_EQ(RecordedText().find("VtDyeApply"), std::string::npos) << RecordedText();
}

// The new dye's name: blanks around it dropped, an empty one refused, an
// existing one only overwritten when the user says so.
TEST_F(DyeDialogs, TheNewDyeDialogRefusesAnEmptyNameAndAsksBeforeOverwriting)
{
    // The order of the last two cases matters, as the folder is not refilled between them: the
    // refused overwrite needs Red as it was, and the one after it replaces the file.
    const struct {
        const char* name;
        std::vector<std::string> typed; // one after the other, each with OK
        int overwrite;                  // the answer to the overwrite question
        const char* made;               // the dye made, or "" for none
        const char* said;
        bool cancel; // Cancel pressed after the last name
    } cases[] = {
        {"blanks around", {"  Fresh  "}, IDNO, "Fresh", "", false},
        {"empty, then a name", {"   ", "Second"}, IDNO, "Second", "Please give the new dye a name", false},
        {"existing, not overwritten", {"Red"}, IDNO, "", "exists already", true},
        {"existing, overwritten", {"Red"}, IDYES, "Red", "exists already", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        ResetStatementBuffer();
        // Only the overwrite question gets the answer of the case; the box about a missing name
        // has just an OK to press.
        answer = [&](const vtsys::harness::ShownMessageBox& box) {
            return box.text.find("exists already") != std::string::npos ? c.overwrite : IDOK;
        };
        size_t step = 0;
        steps.steps = {{dye::kManagerCaption,
                           [&](HWND d) {
                               chooseEntry(d, dye::kNameList, "T520");
                               press(d, dye::kAddButton);
                               press(d, IDCANCEL);
                           }},
            {dye::kNewCaption, [&](HWND d) {
                 // A refused name leaves the dialog open, so the next one is typed into the same
                 // window. Three blanks are refused as an empty name, then "Second" is taken and
                 // closes it.
                 for (; step < c.typed.size(); ++step) {
                     SetDlgItemText(d, dye::kNewName, c.typed[step].c_str());
                     press(d, IDOK);
                 }
                 // After No to overwriting the dialog is still open and has to be cancelled, or
                 // the manager would never get control back.
                 if (c.cancel)
                     press(d, IDCANCEL);
             }}};
        EXPECT_EQ(showManager(), 0);
        EXPECT_TRUE(said(c.said));
        const std::string recorded = RecordedText();
        if (*c.made) {
            EXPECT_NE(recorded.find("VtDyeAdd(\"" + std::string(c.made) + "\", 520, 488)"), std::string::npos)
                << recorded;
            // For the overwritten Red this also shows that the file was replaced as a whole: its
            // 610, its 580 and its three colour keys are gone.
            EXPECT_EQ(configparserView(folder + c.made + ".vtd"),
                "Definition/ExcitationWavelength=488\nDefinition/Wavelength=520\n");
        } else {
            EXPECT_EQ(recorded.find("VtDyeAdd"), std::string::npos) << recorded;
            // Red still has its stored colour, so refusing to overwrite left the file alone.
            EXPECT_NE(configparserView(folder + "Red.vtd").find("Red=200"), std::string::npos);
        }
    }
}

} // namespace
} // namespace dyetest

namespace dyetest {
namespace {

// Save As writes the dye shown under the name and in the folder the user
// picks, which becomes the dye folder; the folder button makes the folder
// of a file the user picks the dye folder and lists its dyes.
TEST_F(DyeDialogs, SaveAsAndTheFolderButtonMoveTheDyeFolder)
{
    if (!pythonHas("configparser"))
        GTEST_SKIP() << "python3 is missing";
    const std::string other = freshFolder("other");
    writeFile(other + "Cy5.vtd", "[Definition]\r\nWavelength=670\r\nExcitationWavelength=649\r\n");
    std::vector<vtsys::harness::ShownFileDialog> shown;
    // One answer for each file dialog in the order they open: first the target of Save As, then a
    // file in the folder to switch to. Both lie in the other folder.
    std::vector<std::string> answers = {other + "Copy of Red.vtd", other + "Cy5.vtd"};
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shown.push_back(d);
        return std::vector<std::string> {answers[shown.size() - 1]};
    });
    std::vector<std::string> listed;
    steps.steps = {{dye::kManagerCaption, [&](HWND d) {
                        chooseEntry(d, dye::kNameList, "Red");
                        press(d, dye::kSaveAsButton);
                        // The list has already moved to the other folder, with the copy selected
                        // in it.
                        EXPECT_EQ(selectedEntry(d, dye::kNameList), "Copy of Red");
                        // Picking Cy5.vtd only names its folder; the file itself is not opened for
                        // saving, and the folder's dyes are read below.
                        press(d, dye::kFolderButton);
                        HWND list = GetDlgItem(d, dye::kNameList);
                        for (int i = 0; i < SendMessage(list, CB_GETCOUNT, 0, 0); ++i) {
                            char text[100] = {};
                            SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                            listed.emplace_back(text);
                        }
                        press(d, IDCANCEL);
                    }}};
    EXPECT_EQ(showManager(), 0);
    // The responder refers to locals of this test, so it is taken out before they go, and ahead of
    // the fatal check that could leave the test early.
    vtsys::harness::setFileDialogResponder(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].save);
    // The dialog starts from the dye shown, without an extension, and in the folder that was the
    // dye folder before the save.
    EXPECT_EQ(shown[0].fileName, "Red");
    EXPECT_EQ(shown[0].initialDir, folder);
    EXPECT_EQ(shown[0].defaultExtension, "vtd");
    // The copy has all five keys of Red, so the stored colour goes along with the wavelengths.
    EXPECT_EQ(configparserView(other + "Copy of Red.vtd"),
        "Definition/Blue=37\nDefinition/ExcitationWavelength=580\nDefinition/Green=120\nDefinition/Red=200\n"
        "Definition/Wavelength=610\n");
    // Neither T520 nor Red is listed, as both are only in the first folder.
    EXPECT_EQ(listed, (std::vector<std::string> {"Copy of Red", "Cy5"}));
    char now[MAX_PATH] = {};
    GetDyePath(frame, now);
    EXPECT_EQ(std::string(now), other);
    removeFolder(other);
}

} // namespace
} // namespace dyetest

namespace dyetest {
namespace {

// The three colour modes a dye is saved in: the slider stores a display
// wavelength, the colour dialog a colour, a new emission neither; the
// colour text names the six pure colours.
TEST_F(DyeDialogs, EachColourModeIsSavedAsItsKeys)
{
    if (!pythonHas("configparser"))
        GTEST_SKIP() << "python3 is missing";
    // Each case gives an edit, the keys the file must then have and, where it matters, the colour
    // text. A key of another mode left in the file would fail the comparison, since the whole file
    // is compared.
    const struct {
        const char* name;
        std::function<void(HWND)> edit;
        const char* file;
        const char* text;
    } cases[] = {
        {"slider at 500 nm",
            [](HWND d) {
                // Position 200 stands for 300 + 200 = 500 nm, which is the display wavelength
                // expected in the file; the emission stays at 520.
                SendMessage(d, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200),
                    reinterpret_cast<LPARAM>(GetDlgItem(d, dye::kSlider)));
            },
            "Definition/DisplayWavelength=500\nDefinition/ExcitationWavelength=488\nDefinition/Wavelength=520\n",
            nullptr},
        {"a chosen colour",
            [](HWND d) {
                // Put in place before the button is pressed, because the colour dialog is answered
                // within that call, and removed straight after so that it serves no other case.
                vtsys::harness::setColorDialogResponder(
                    [](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
                        colour = RGB(255, 0, 0);
                        return true;
                    });
                press(d, dye::kColourButton);
                vtsys::harness::setColorDialogResponder(nullptr);
            },
            "Definition/Blue=0\nDefinition/ExcitationWavelength=488\nDefinition/Green=0\nDefinition/Red=255\n"
            "Definition/Wavelength=520\n",
            "255, 0, 0 - Red"},
        {"a new emission",
            [](HWND d) {
                // The slider is moved first, to 400 nm, so that there is a display wavelength to
                // lose. The emission typed after it must clear that, and the file ends up with the
                // two wavelengths only.
                SendMessage(d, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 100),
                    reinterpret_cast<LPARAM>(GetDlgItem(d, dye::kSlider)));
                tooltest::typeInto(d, dye::kEmissionEdit, "600");
            },
            "Definition/ExcitationWavelength=488\nDefinition/Wavelength=600\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before saved over this file, so each one starts from a T520 without any colour
        // keys.
        writeFile(folder + "T520.vtd", "[Definition]\r\nWavelength=520\r\nExcitationWavelength=488\r\n");
        std::string text;
        steps.steps = {{dye::kManagerCaption, [&](HWND d) {
                            chooseEntry(d, dye::kNameList, "T520");
                            c.edit(d);
                            char shown[100] = {};
                            // Read before the save, straight after the edit, so it is the edit
                            // itself that must have updated the text.
                            GetDlgItemText(d, dye::kColourText, shown, sizeof shown);
                            text = shown;
                            press(d, dye::kSaveButton);
                            press(d, IDCANCEL);
                        }}};
        EXPECT_EQ(showManager(), 0);
        EXPECT_EQ(configparserView(folder + "T520.vtd"), c.file);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
}

} // namespace
} // namespace dyetest
