// The expression editor on the offscreen platform: the items of its
// function list, where an inserted item leaves the caret, the name shown
// read-only when an existing measurement is edited, and OK refused while
// the check finds the expression wrong.
#include "exprdialog.h"
#include "frame_fixture.h"
#include "model/macroflags.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vtdata::ExpressionCheck;
using vtdata::UserMeasurementText;

std::string textOf(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

std::vector<std::string> listItems(HWND dialog, int id)
{
    std::vector<std::string> items;
    const auto n = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[256] = {};
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

int indexOf(const std::vector<std::string>& items, const std::string& item)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item)
            return static_cast<int>(i);
    return -1;
}

class ExpressionEditorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openImageFrame(frame)); }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        closeMainFrame(frame);
    }
    // The editor run with `drive` inside it; its answer.
    INT_PTR run(UserMeasurementText& edited, const std::function<void(HWND)>& drive, const ExpressionCheck& check = {},
        const std::vector<std::string>& variables = {"Area", "Perimeter"})
    {
        vtsys::harness::setDialogResponder(drive);
        return vtdata::ShowExpressionEditor(frame, frame, edited, variables, check);
    }

    HWND frame = nullptr;
};

TEST_F(ExpressionEditorTest, TheFunctionListHoldsTheItemsOfBothListsInOrder)
{
    const std::vector<std::string> items = vtdata::ExpressionFunctionItems();
    // 46 items in the first list, 34 in the second.
    ASSERT_EQ(items.size(), 80u);
    EXPECT_EQ(items[0], "()");
    EXPECT_EQ(items[6], "\\");
    EXPECT_EQ(items[7], "MOD ");
    EXPECT_EQ(items[16], "NOT()");
    EXPECT_EQ(items[17], "AND ");
    EXPECT_EQ(items[45], "ACSCH()");
    EXPECT_EQ(items[46], "ABS()");
    EXPECT_EQ(items[59], "**");
    EXPECT_EQ(items[60], "DIV ");
    EXPECT_EQ(items[70], "STATS(\"\",0)");
    EXPECT_EQ(items[71], "S_MIN(\"\")");
    EXPECT_EQ(items[79], "S_NUM(\"\")");
    for (const std::string& item : items) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(item.empty());
        EXPECT_NE(item.front(), ' ');
    }

    // The dialog shows the same, the first item chosen; the variables are
    // the columns' then the predefined ones.
    UserMeasurementText edited {"U1", "", true};
    run(edited, [&](HWND dialog) {
        EXPECT_EQ(listItems(dialog, vtdata::kIdFunctionList), items);
        EXPECT_EQ(SendDlgItemMessage(dialog, vtdata::kIdFunctionList, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(listItems(dialog, vtdata::kIdVariableList),
            (std::vector<std::string> {"Area", "Perimeter", "pi", "Index", "NO_DATA"}));
        EXPECT_EQ(SendDlgItemMessage(dialog, vtdata::kIdVariableList, CB_GETCURSEL, 0, 0), 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_F(ExpressionEditorTest, AnInsertedItemReplacesTheSelectionAndLeavesTheCaretInsideItsBrackets)
{
    struct Case {
        const char* item;
        const char* before;
        int selStart, selEnd;
        const char* after;
        int caret;
    };
    const Case cases[] = {
        {"MIN()", "Area", 4, 4, "AreaMIN()", 8},
        {"MIN()", "1+2*3", 2, 3, "1+MIN()*3", 6},
        {"MOD ", "Area", 4, 4, "AreaMOD ", 8},
        {"S_MIN(\"\")", "", 0, 0, "S_MIN(\"\")", 7},
        {"STATS(\"\",0)", "x+", 2, 2, "x+STATS(\"\",0)", 9},
        {"ABS()", "", 0, 0, "ABS()", 4},
        {"()", "a", 0, 1, "()", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " into " + c.before);
        UserMeasurementText edited {"U1", c.before, true};
        const INT_PTR answer = run(edited, [&](HWND dialog) {
            const auto items = listItems(dialog, vtdata::kIdFunctionList);
            const int index = indexOf(items, c.item);
            ASSERT_GE(index, 0);
            SendDlgItemMessage(dialog, vtdata::kIdFunctionList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            HWND expression = GetDlgItem(dialog, vtdata::kIdExpression);
            SendMessage(expression, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
            SendMessage(dialog, WM_COMMAND, vtdata::kIdInsertFunction, 0);
            EXPECT_EQ(textOf(dialog, vtdata::kIdExpression), c.after);
            DWORD start = 99, end = 99;
            SendMessage(expression, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, static_cast<DWORD>(c.caret));
            EXPECT_EQ(end, static_cast<DWORD>(c.caret));
            EXPECT_EQ(GetFocus(), expression);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(edited.expression, c.after);
    }

    // A variable goes in place of the selection, the caret after it.
    UserMeasurementText edited {"U1", "2*x", true};
    run(edited, [&](HWND dialog) {
        SendDlgItemMessage(dialog, vtdata::kIdVariableList, CB_SETCURSEL, 1, 0);
        SendDlgItemMessage(dialog, vtdata::kIdExpression, EM_SETSEL, 2, 3);
        SendMessage(dialog, WM_COMMAND, vtdata::kIdInsertVariable, 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(edited.expression, "2*Perimeter");
}

TEST_F(ExpressionEditorTest, EditingAMeasurementShowsItsNameReadOnlyAndCancelChangesNothing)
{
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        UserMeasurementText edited {"Ratio", "Area/Perimeter", editable};
        const INT_PTR answer = run(edited, [&](HWND dialog) {
            HWND name = GetDlgItem(dialog, vtdata::kIdMeasurementName);
            EXPECT_EQ(textOf(dialog, vtdata::kIdMeasurementName), "Ratio");
            EXPECT_EQ(textOf(dialog, vtdata::kIdExpression), "Area/Perimeter");
            EXPECT_EQ((GetWindowLong(name, GWL_STYLE) & ES_READONLY) != 0, !editable);
            EXPECT_EQ((GetWindowLong(GetDlgItem(dialog, vtdata::kIdExpression), GWL_STYLE) & ES_READONLY), 0);
            SetDlgItemText(dialog, vtdata::kIdExpression, "Area*2");
            SendMessage(dialog, WM_COMMAND, vtdata::kIdEditFields, 0);
            EXPECT_EQ(textOf(dialog, vtdata::kIdExpression), "Area*2") << "the edit button keeps the fields";
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_EQ(edited.expression, "Area/Perimeter");
    }
}

TEST_F(ExpressionEditorTest, AnExpressionTheCheckRefusesKeepsTheEditorOpenWithItsMessage)
{
    std::vector<std::string> checked;
    const ExpressionCheck check = [&](const std::string& e) {
        checked.push_back(e);
        return e == "Area +" ? std::string("Syntax error") : std::string();
    };
    std::vector<vtsys::harness::ShownMessageBox> shown;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        shown.push_back(box);
        return IDOK;
    });
    UserMeasurementText edited {"U1", "", true};
    const INT_PTR answer = run(
        edited,
        [&](HWND dialog) {
            SetDlgItemText(dialog, vtdata::kIdExpression, "Area +");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "still open";
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, vtdata::kIdExpression));
            // While a macro runs the message is not shown; the editor stays.
            const int was = SetMacroRunningFlag(1);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            SetMacroRunningFlag(was);
            EXPECT_TRUE(IsWindow(dialog));
            SetDlgItemText(dialog, vtdata::kIdMeasurementName, "Sum");
            SetDlgItemText(dialog, vtdata::kIdExpression, "Area + Perimeter");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        },
        check);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(checked, (std::vector<std::string> {"Area +", "Area +", "Area + Perimeter"}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Syntax error");
    EXPECT_EQ(shown[0].caption, "Formula error");
    EXPECT_EQ(shown[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(edited.name, "Sum");
    EXPECT_EQ(edited.expression, "Area + Perimeter");
}

} // namespace
