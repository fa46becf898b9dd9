// The expression editor of user-defined measurements: a name and an
// expression over the columns' variables, with lists of the operators and
// functions and of the variables to insert at the caret.
//
//     UserMeasurementText edited {proposedName, "", true};
//     if (ShowExpressionEditor(main, page, edited, variableNames, checkExpression) == IDOK)
//         add(edited.name, edited.expression);
//
// The editor knows nothing of the evaluator: the caller hands it the
// variable names and the check.
#ifndef VTDATA32_EXPRDIALOG_H
#define VTDATA32_EXPRDIALOG_H

#include <vtsys/wintypes.h>

#include <functional>
#include <string>
#include <vector>

namespace vtdata {

// Control ids of the editor.
enum ExpressionEditorControl : int {
    kIdMeasurementName = 1226,
    kIdExpression = 1228,
    kIdEditFields = 1254,
    kIdFunctionList = 1250,
    kIdVariableList = 1251,
    kIdInsertFunction = 1264,
    kIdInsertVariable = 1265,
};

// What the editor edits: the user measurement's name and expression, and
// whether the name may be changed (not when an existing one is edited).
struct UserMeasurementText {
    std::string name;
    std::string expression;
    bool nameEditable = true;
};

// The check of an expression: the message that says what is wrong, empty
// when it is valid.
using ExpressionCheck = std::function<std::string(const std::string& expression)>;

// The items of the editor's function list, in order.
std::vector<std::string> ExpressionFunctionItems();

// The editor over `owner`, modal: `variables` are the columns' variable
// names, followed in the list by the predefined "pi", "Index" and
// "NO_DATA".  OK closes it only with an expression the check accepts; the
// check's message is shown otherwise ("Formula error", nothing shown while
// a macro of the program at `mainWindow` runs) and the editor stays.
// IDOK with the fields as the user left them, or IDCANCEL with `edited`
// unchanged.
INT_PTR ShowExpressionEditor(HWND mainWindow, HWND owner, UserMeasurementText& edited,
    const std::vector<std::string>& variables, const ExpressionCheck& check);

} // namespace vtdata

#endif // VTDATA32_EXPRDIALOG_H
