// The measurement selection page in the program on the offscreen platform:
// choosing a source and a measurement, adding (twice, with rows and a
// Cancel or OK), user-defined measurements through the expression editor,
// removing, moving, naming a variable, and the statements each records.
#include "collector_fixture.h"
#include "statements.h"
#include "kspfx/kspfx.h"
#include "model/macroflags.h"
#include "model/record.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace collectortest {
namespace {

// Controls of the page and of its two dialogs.
constexpr int kSource = 1002, kAvailable = 1003, kColumns = 1004, kAdd = 1005, kRemove = 1006, kEdit = 1007,
              kVariable = 1008, kUp = 1009, kDown = 1010, kSubItem = 1019;
constexpr int kEditorName = 1226, kEditorExpression = 1228, kEditorVariables = 1251;
constexpr int kVarMeasurement = 1229, kVarName = 1041;
// The question asked before a change that would empty the table, compared as a whole with the text
// of the message box.
constexpr const char* kClearTable = "データテーブルから全ての行を削除します";

using Statements = std::vector<std::string>;

std::string textOf(HWND dialog, int id)
{
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Each test starts with the collector's window open, three measurements registered under "Fake"
// and the recorded statements dropped. The helpers drive the page through window messages, so the
// page's own handlers do the work, and a test then compares list lines, statements and questions
// with what it expects.
class SelectionPageTest : public CollectorInProgram {
protected:
    void SetUp() override
    {
        // A fatal failure inside the called function returns only from that function. The macro
        // stops this SetUp too, so the lines below do not run without a program behind them.
        ASSERT_NO_FATAL_FAILURE(CollectorInProgram::SetUp());
        // The variants are one block of strings, each ended by a zero byte. The terminator the
        // compiler adds to the literal gives the second zero at the end, which closes the list
        // after "outer".
        registerFake({descriptor(1, "Area", "Area"), descriptor(2, "Perim", "Perimeter", "inner\0outer\0"),
            descriptor(3, "Round", "Roundness")});
        const auto start = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        window = FindWindow(nullptr, "Data Collector");
        ASSERT_NE(window, nullptr);
        // The page is looked up by a control it holds. The dialog item calls of the helpers need
        // the page as parent, not the outer window.
        page = pageHolding(window, kColumns);
        ASSERT_NE(page, nullptr);
        takeStatements();
    }
    void TearDown() override
    {
        // The responders are set for the whole process, and many of them refer to local variables
        // of a test body that has ended by now. They are taken away before the base class closes
        // the program, so that no dialog or message box shown there can reach them.
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        // Also put back here for a test that stopped at a failed check while the flag was set.
        SetMacroRunningFlag(0);
        CollectorInProgram::TearDown();
    }

    // Sends the notification a control would send to its parent, with the control's handle as
    // lParam. It is needed because setting a selection by message, as CB_SETCURSEL and
    // LB_SETCURSEL do, does not notify the parent as a user's choice does. SendMessage returns
    // only after the page has handled it.
    void command(int id, int code) const
    {
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    // The source of that title chosen in the combo box as the user does.
    void chooseSource(const char* title) const
    {
        // A start index of -1 searches the list from its first item. A title that is not there
        // gives a negative answer, and the check then names the title.
        const auto i = SendDlgItemMessage(
            page, kSource, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(title));
        ASSERT_GE(i, 0) << title;
        SendDlgItemMessage(page, kSource, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        command(kSource, CBN_SELCHANGE);
    }
    void chooseMeasurement(const char* label) const
    {
        const auto i = SendDlgItemMessage(
            page, kAvailable, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(label));
        ASSERT_GE(i, 0) << label;
        SendDlgItemMessage(page, kAvailable, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        command(kAvailable, LBN_SELCHANGE);
    }
    // The source has to be chosen first because that choice fills the list in which the
    // measurement is looked up. Afterwards the measurement stays chosen, so a later click on the
    // add button alone tries the same one again.
    void add(const char* source, const char* label) const
    {
        chooseSource(source);
        chooseMeasurement(label);
        click(kAdd);
    }
    void click(int id) const { SendDlgItemMessage(page, id, BM_CLICK, 0, 0); }
    // The column list box's lines chosen as the user does.
    void selectLines(std::initializer_list<int> lines) const
    {
        // Index -1 addresses all lines, which clears the earlier choice. The page is notified
        // once, after the last line is set, so it sees the finished choice and not the steps
        // towards it.
        SendDlgItemMessage(page, kColumns, LB_SETSEL, FALSE, -1);
        for (int line : lines)
            SendDlgItemMessage(page, kColumns, LB_SETSEL, TRUE, line);
        command(kColumns, LBN_SELCHANGE);
    }
    std::vector<std::string> lines(int id, UINT count, UINT get) const { return itemLines(page, id, count, get); }
    std::vector<std::string> columnLines() const { return lines(kColumns, LB_GETCOUNT, LB_GETTEXT); }
    std::vector<int> selectedLines() const
    {
        // LB_GETSEL answers above 0 for a chosen line, 0 for one that is not and a negative value
        // on an error, hence the comparison with 0 in the loop.
        std::vector<int> out;
        const auto n = SendDlgItemMessage(page, kColumns, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i)
            if (SendDlgItemMessage(page, kColumns, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
                out.push_back(i);
        return out;
    }
    static LONG rowCount()
    {
        // A negative answer is taken as no rows, so that a test can compare an emptied table with
        // 0.
        const LONG r = get(100, -1);
        return r < 0 ? 0 : r;
    }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
    // Rows in the table after one collection.
    void collectRows()
    {
        // The check below makes sure that there really are rows. Without them the page would have
        // no reason to ask, and a test about the question would say nothing. The statement
        // recorded by this collection is dropped so that it does not mix with those under test.
        ASSERT_EQ(VtDcUpdate(0), 0);
        ASSERT_GT(get(100, -1), 0);
        takeStatements();
    }
    // Every question asked from now on, answered `answer`.
    std::vector<vtsys::harness::ShownMessageBox>& answerQuestions(int answer)
    {
        // The answer is captured by value, so the responder works after this call has returned. A
        // second call replaces the answer but keeps the boxes gathered so far; a test that counts
        // anew clears the list itself.
        vtsys::harness::setMessageBoxResponder([this, answer](const vtsys::harness::ShownMessageBox& box) {
            asked.push_back(box);
            return answer;
        });
        return asked;
    }

    HWND window = nullptr;
    HWND page = nullptr;
    // The message boxes shown since answerQuestions was first called, in their order.
    std::vector<vtsys::harness::ShownMessageBox> asked;
};

TEST_F(SelectionPageTest, TheSourcesAndTheChosenSourcesMeasurementsAreListed)
{
    chooseSource("Fake");
    // Read again after the choice because choosing a source changes the order of the combo box.
    // The count of 1 below shows that the source is moved to the front and not listed a second
    // time.
    const std::vector<std::string> sources = lines(kSource, CB_GETCOUNT, CB_GETLBTEXT);
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources[0], "Fake") << "the chosen source comes first";
    EXPECT_EQ(std::count(sources.begin(), sources.end(), "Fake"), 1);
    EXPECT_NE(std::find(sources.begin(), sources.end(), "画像情報"), sources.end());
    EXPECT_NE(std::find(sources.begin(), sources.end(), "ﾕｰｻﾞ定義測定項目"), sources.end());
    // The source's measurements in their order (another test of the same
    // process may have left one of its own under "Fake").
    std::vector<std::string> listed = lines(kAvailable, LB_GETCOUNT, LB_GETTEXT);
    std::erase_if(listed, [](const std::string& n) { return n != "Area" && n != "Perimeter" && n != "Roundness"; });
    EXPECT_EQ(listed, (std::vector<std::string> {"Area", "Perimeter", "Roundness"}));
    EXPECT_FALSE(enabled(kAdd));
    // A measurement with variants offers them; one without empties and
    // disables the chooser; the variant chosen last is offered again.
    chooseMeasurement("Perimeter");
    EXPECT_TRUE(enabled(kAdd));
    EXPECT_TRUE(enabled(kSubItem));
    EXPECT_EQ(lines(kSubItem, CB_GETCOUNT, CB_GETLBTEXT), (std::vector<std::string> {"inner", "outer"}));
    EXPECT_EQ(SendDlgItemMessage(page, kSubItem, CB_GETCURSEL, 0, 0), 0);
    SendDlgItemMessage(page, kSubItem, CB_SETCURSEL, 1, 0);
    command(kSubItem, CBN_SELCHANGE);
    chooseMeasurement("Area");
    EXPECT_FALSE(enabled(kSubItem));
    EXPECT_EQ(SendDlgItemMessage(page, kSubItem, CB_GETCOUNT, 0, 0), 0);
    chooseMeasurement("Perimeter");
    // Index 1 is "outer", chosen before the switch to Area had emptied the chooser. It must
    // therefore have been kept outside the combo box.
    EXPECT_EQ(SendDlgItemMessage(page, kSubItem, CB_GETCURSEL, 0, 0), 1);
    // The variant chosen is the column's sub-index.
    click(kAdd);
    EXPECT_EQ(takeStatements(), (Statements {R"(VtDcSelect("Fake", "Perim", 1))"}));
    EXPECT_EQ(columnLines(), (std::vector<std::string> {"Perimeter (outer)\tFake"}));
}

TEST_F(SelectionPageTest, AddingAColumnThatIsThereRecordsNothing)
{
    add("Fake", "Area");
    EXPECT_EQ(takeStatements(), (Statements {R"(VtDcSelect("Fake", "Area", 0))"}));
    EXPECT_EQ(columnLines(), (std::vector<std::string> {"Area\tFake"}));
    // Adding a column does not choose its line, so there is no line for the remove button yet.
    EXPECT_FALSE(enabled(kRemove));
    // Again, by the button and by a double-click, also with rows in the
    // table: nothing asked, nothing recorded, the rows kept.
    collectRows();
    const LONG rows = get(100, -1);
    // Answered with OK on purpose: if a question were asked after all, it would be noted in the
    // list and the table would be emptied, and the checks below would show both.
    answerQuestions(IDOK);
    click(kAdd);
    command(kAvailable, LBN_DBLCLK);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(takeStatements().empty());
    EXPECT_EQ(columnLines().size(), 1u);
    EXPECT_EQ(get(100, -1), rows);
}

TEST_F(SelectionPageTest, AddingWithRowsAsksAndCancelChangesNothingOkEmptiesTheTable)
{
    add("Fake", "Area");
    collectRows();
    const LONG rows = get(100, -1);
    answerQuestions(IDCANCEL);
    add("Fake", "Roundness");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kClearTable);
    EXPECT_EQ(asked[0].caption, "警告");
    // The low four bits of a message box type hold its set of buttons and the next four its icon.
    // They are compared apart so that other flags in the type do not matter.
    EXPECT_EQ(asked[0].type & 0xF, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_EQ(asked[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_TRUE(takeStatements().empty());
    EXPECT_EQ(get(100, -1), rows);
    EXPECT_EQ(columnLines(), (std::vector<std::string> {"Area\tFake"}));

    asked.clear();
    answerQuestions(IDOK);
    // The cancelled attempt left source and measurement chosen, so the click alone tries Roundness
    // again, this time with OK as the answer.
    click(kAdd);
    EXPECT_EQ(asked.size(), 1u);
    // The reset stands before the selection because a replay has to go the same way: the rows are
    // emptied first and the column is added to an empty table.
    EXPECT_EQ(takeStatements(), (Statements {"VtDcUpdate(DC_RESET)", R"(VtDcSelect("Fake", "Round", 0))"}));
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(columnLines(), (std::vector<std::string> {"Area\tFake", "Roundness\tFake"}));
}

// The editor opened by the add button with `drive` inside it.
TEST_F(SelectionPageTest, AUserMeasurementIsNamedFreshAndRecordedWithItsExpressionsQuotesDoubled)
{
    add("Fake", "Area");
    takeStatements();
    struct Case {
        std::string expression;
        std::string offered;
        std::string recorded;
    };
    // In the recorded statement name and expression are one string argument, joined by a colon.
    // Each quote of the expression is doubled, so ("Area") becomes (""Area"") and the argument
    // does not end early. The second case is offered number 2 because UserMeas1 is a column by
    // then.
    const Case cases[] = {
        {R"(S_Mean("Area")*2)", "UserMeas1", R"(VtDcSelect("UserDefModuleID", "UserMeas1:S_Mean(""Area"")*2", 0))"},
        {"Area+1", "UserMeas2", R"(VtDcSelect("UserDefModuleID", "UserMeas2:Area+1", 0))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        std::string offered;
        std::vector<std::string> variables;
        // Starts as the opposite of what is expected, so the check below passes only if the
        // responder ran and read the style.
        bool nameReadOnly = true;
        // Runs while the click that opened the editor is still being handled. It copies what the
        // dialog shows before it changes anything, and the IDOK at its end closes the editor and
        // lets add() return. A new responder is set in each round because it refers to that
        // round's variables.
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            offered = textOf(dialog, kEditorName);
            nameReadOnly = (GetWindowLong(GetDlgItem(dialog, kEditorName), GWL_STYLE) & ES_READONLY) != 0;
            const auto n = SendDlgItemMessage(dialog, kEditorVariables, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i) {
                char text[256] = {};
                SendDlgItemMessage(
                    dialog, kEditorVariables, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                variables.emplace_back(text);
            }
            SetDlgItemText(dialog, kEditorExpression, c.expression.c_str());
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        add("ﾕｰｻﾞ定義測定項目", "UserMeasurement");
        EXPECT_EQ(offered, c.offered);
        EXPECT_FALSE(nameReadOnly);
        ASSERT_FALSE(variables.empty());
        EXPECT_EQ(variables[0], "Area") << "the columns' variables come first";
        EXPECT_EQ(takeStatements(), (Statements {c.recorded}));
    }
    EXPECT_EQ(columnLines(),
        (std::vector<std::string> {"Area\tFake", "UserMeas1\tﾕｰｻﾞ定義測定項目", "UserMeas2\tﾕｰｻﾞ定義測定項目"}));
}

TEST_F(SelectionPageTest, AFailingExpressionKeepsTheEditorOpenAndCancelAddsNothing)
{
    add("Fake", "Area");
    takeStatements();
    answerQuestions(IDOK);
    bool stayedOpen = false;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, kEditorExpression, "Area+");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        // Read after OK and before Cancel: the dialog must still exist and be visible at this
        // point. The Cancel that follows is needed to close the editor, since the expression
        // "Area+" lacks its second operand and OK does not get through.
        stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    add("ﾕｰｻﾞ定義測定項目", "UserMeasurement");
    EXPECT_TRUE(stayedOpen);
    // The one box is the evaluator's. The table holds no rows here, so there is no reason for the
    // question about emptying it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Formula error");
    EXPECT_FALSE(asked[0].text.empty()) << "the evaluator's message";
    EXPECT_TRUE(takeStatements().empty());
    EXPECT_EQ(columnLines().size(), 1u);
}

TEST_F(SelectionPageTest, EditingAUserMeasurementShowsItsNameReadOnlyAndStoresTheExpressionUnrecorded)
{
    add("Fake", "Area");
    // This first responder only creates the column, with "Area*3" as the expression the edit below
    // has to find.
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, kEditorExpression, "Area*3");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    add("ﾕｰｻﾞ定義測定項目", "UserMeasurement");
    takeStatements();
    // Edit is offered only when the last chosen line is user-defined.
    selectLines({0});
    EXPECT_FALSE(enabled(kEdit));
    EXPECT_TRUE(enabled(kRemove) && enabled(kUp) && enabled(kDown) && enabled(kVariable));
    selectLines({0, 1});
    EXPECT_TRUE(enabled(kEdit));
    selectLines({1});
    std::string name, expression;
    bool nameReadOnly = false;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        // Name and expression are read before the new text is set. The same responder serves both
        // openings: the first reads "Area*3" and stores "Area/2", the second reads "Area/2" and
        // thereby shows that it was stored.
        name = textOf(dialog, kEditorName);
        expression = textOf(dialog, kEditorExpression);
        nameReadOnly = (GetWindowLong(GetDlgItem(dialog, kEditorName), GWL_STYLE) & ES_READONLY) != 0;
        SetDlgItemText(dialog, kEditorExpression, "Area/2");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    click(kEdit);
    EXPECT_EQ(name, "UserMeas1");
    EXPECT_EQ(expression, "Area*3");
    EXPECT_TRUE(nameReadOnly);
    EXPECT_TRUE(takeStatements().empty());
    // Opened again it shows the stored expression.
    selectLines({1});
    click(kEdit);
    EXPECT_EQ(expression, "Area/2");
}

TEST_F(SelectionPageTest, RemovingThreeLinesWithRowsAsksOnceAndRecordsFromTheLastLine)
{
    for (const char* label : {"Area", "Perimeter", "Roundness"})
        add("Fake", label);
    chooseSource("画像情報");
    // Takes whichever measurement the source lists first. Its name is not fixed here, which is why
    // the statement for it is compared below only up to the data set "Image".
    add("画像情報", lines(kAvailable, LB_GETCOUNT, LB_GETTEXT).at(0).c_str());
    collectRows();
    answerQuestions(IDOK);
    selectLines({0, 1, 3});
    click(kRemove);
    EXPECT_EQ(asked.size(), 1u);
    const Statements said = takeStatements();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[0], "VtDcUpdate(DC_RESET)");
    // rfind with start position 0 can match only at the beginning, so the answer 0 means that the
    // statement starts with this text.
    EXPECT_EQ(said[1].rfind(R"(VtDcUnSelect("Image", )", 0), 0u) << said[1];
    EXPECT_EQ(said[2], R"(VtDcUnSelect("Fake", "Perim", 0))");
    EXPECT_EQ(said[3], R"(VtDcUnSelect("Fake", "Area", 0))");
    EXPECT_EQ(columnLines(), (std::vector<std::string> {"Roundness\tFake"}));
    EXPECT_FALSE(enabled(kRemove));
    // With rows and Cancel nothing goes; the Delete key removes the rest.
    collectRows();
    asked.clear();
    answerQuestions(IDCANCEL);
    selectLines({0});
    click(kRemove);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(takeStatements().empty());
    EXPECT_EQ(columnLines().size(), 1u);
    answerQuestions(IDOK);
    selectLines({0});
    // Sent to the list box and not to the page, since the key arrives at the control that has the
    // focus. It must take the same way as the button: question, reset, removal.
    SendDlgItemMessage(page, kColumns, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(takeStatements(), (Statements {"VtDcUpdate(DC_RESET)", R"(VtDcUnSelect("Fake", "Round", 0))"}));
    EXPECT_TRUE(columnLines().empty());
}

TEST_F(SelectionPageTest, UpAndDownMoveTheFirstChosenLineAndKeepItChosen)
{
    for (const char* label : {"Area", "Perimeter", "Roundness"})
        add("Fake", label);
    takeStatements();
    struct Step {
        int line;
        int button;
        std::vector<std::string> order;
        int chosen;
    };
    const Step steps[] = {
        {0, kDown, {"Perimeter", "Area", "Roundness"}, 1}, {2, kUp, {"Perimeter", "Roundness", "Area"}, 1},
        {0, kUp, {"Perimeter", "Roundness", "Area"}, 0},   // nowhere to go
        {2, kDown, {"Perimeter", "Roundness", "Area"}, 2}, // nowhere to go
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        selectLines({s.line});
        click(s.button);
        std::vector<std::string> now;
        // Only the label's first word is kept. A line such as "Perimeter (inner)", a tab and
        // "Fake" is cut at the blank, and "Area" with its source at the tab.
        for (const std::string& l : columnLines())
            now.push_back(l.substr(0, l.find_first_of(" \t")));
        EXPECT_EQ(now, s.order);
        EXPECT_EQ(selectedLines(), (std::vector<int> {s.chosen}));
        EXPECT_TRUE(takeStatements().empty());
    }
    // With rows: Cancel keeps the order, OK empties the table and moves.
    collectRows();
    answerQuestions(IDCANCEL);
    selectLines({0});
    click(kDown);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(columnLines().at(0), "Perimeter (inner)\tFake");
    answerQuestions(IDOK);
    click(kDown);
    EXPECT_EQ(columnLines().at(0), "Roundness\tFake");
    // The move itself records no statement; the reset is there only because the table had rows.
    EXPECT_EQ(takeStatements(), (Statements {"VtDcUpdate(DC_RESET)"}));
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(SelectionPageTest, TheVariableNameDialogRecordsAChangedNameOnly)
{
    add("Fake", "Perimeter");
    takeStatements();
    struct Step {
        std::string typed;
        std::string shownName;
        Statements recorded;
    };
    // Each step starts from the name the step before has left. Typing "P1" over the derived name
    // is recorded, and typing it again is not. Empty text is recorded as "" and brings the derived
    // name back, so the last step types what is already shown and records nothing.
    const Step steps[] = {
        {"P1", "Perimeter_inner", {R"(VtDcSetVarName("Fake", "Perim", 0, "P1"))"}}, {"P1", "P1", {}},
        {"", "P1", {R"(VtDcSetVarName("Fake", "Perim", 0, ""))"}},
        {"Perimeter_inner", "Perimeter_inner", {}}, // the derived name again
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        std::string measurement, shown;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            measurement = textOf(dialog, kVarMeasurement);
            shown = textOf(dialog, kVarName);
            SetDlgItemText(dialog, kVarName, s.typed.c_str());
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        selectLines({0});
        click(kVariable);
        // The dialog separates measurement and source by four blanks, where the column list has a
        // tab.
        EXPECT_EQ(measurement, "Perimeter (inner)    Fake");
        EXPECT_EQ(shown, s.shownName);
        EXPECT_EQ(takeStatements(), s.recorded);
    }
    // Cancel changes nothing.
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        SetDlgItemText(dialog, kVarName, "Other");
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    selectLines({0});
    click(kVariable);
    EXPECT_TRUE(takeStatements().empty());
}

TEST_F(SelectionPageTest, AUserColumnOfAMacroIsListedAndCannotBeChosen)
{
    add("Fake", "Area");
    // The flag makes the program look as if a macro were running while the column is added. It is
    // cleared before the checks, so the page is then used as it is without a macro.
    SetMacroRunningFlag(1);
    const LONG id = VtDcAddCol("Counts");
    SetMacroRunningFlag(0);
    ASSERT_GT(id, 0);
    const std::vector<std::string> shown = columnLines();
    ASSERT_EQ(shown.size(), 2u) << "the list follows the macro's column";
    EXPECT_EQ(shown[1].rfind("ﾏｸﾛ ", 0), 0u) << shown[1];
    // Seven bytes are the tab and the six letters of "Counts". The text between the prefix and the
    // tab is not compared.
    EXPECT_EQ(shown[1].substr(shown[1].size() - 7), "\tCounts") << shown[1];
    selectLines({1});
    EXPECT_TRUE(selectedLines().empty());
    EXPECT_FALSE(enabled(kRemove));
    selectLines({0, 1});
    EXPECT_EQ(selectedLines(), (std::vector<int> {0}));
    EXPECT_TRUE(enabled(kRemove));
    ASSERT_EQ(VtDcDeleteCol(id), 0);
    EXPECT_EQ(columnLines().size(), 1u);
}

TEST_F(SelectionPageTest, SavingAnEmptyListSaysSoAndAListIsSavedThroughTheFileDialogAndLoadedBack)
{
    constexpr int kLoad = 1011, kSave = 1012;
    int dialogs = 0;
    std::vector<vtsys::harness::ShownFileDialog> shown;
    // The process number in the name keeps test processes that run at the same time from sharing
    // one file.
    const std::string path = "/tmp/vtdata-page-" + std::to_string(getpid()) + ".dcl";
    // Answers the save dialog and the load dialog with the same path, so the list is read back
    // from the file just written. Each dialog's settings are kept for the checks below.
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        ++dialogs;
        shown.push_back(d);
        return std::vector<std::string> {path};
    });
    answerQuestions(IDOK);
    click(kSave);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "保存する｢収集する項目｣がありません。収集する項目を追加してからやり直して下さい。");
    EXPECT_EQ(asked[0].caption, "ファイル保存ｴﾗｰ");
    EXPECT_EQ(asked[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
    // The warning takes the place of the file dialog; it does not follow it.
    EXPECT_EQ(dialogs, 0);

    add("Fake", "Area");
    add("Fake", "Roundness");
    takeStatements();
    click(kSave);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].filter, (std::vector<std::string> {"Data Collector Measurements list (*.dcl)", "*.dcl"}));
    EXPECT_EQ(shown[0].defaultExtension, "dcl");
    const DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    // Only these flags have to be set. The mask lets the page pass others as well.
    EXPECT_EQ(shown[0].flags & flags, flags);
    EXPECT_EQ(takeStatements(), (Statements {"VtDcMeasList(DC_SAVE,\"" + path + "\")"}));

    // Loaded back after the list was emptied: the page shows both again.
    ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    EXPECT_TRUE(columnLines().empty());
    takeStatements();
    click(kLoad);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[1].save);
    EXPECT_EQ(columnLines(), (std::vector<std::string> {"Area\tFake", "Roundness\tFake"}));
    const Statements said = takeStatements();
    ASSERT_FALSE(said.empty());
    // Only the last statement is compared, so loading may record others before it.
    EXPECT_EQ(said.back(), "VtDcMeasList(DC_LOAD,\"" + path + "\")");
    std::remove(path.c_str());
}

} // namespace
} // namespace collectortest
