// The expression editor (dialog 132, "ユーザ定義測定項目を追加"): the name
// and the expression of a user-defined measurement, and two lists whose
// items are inserted into the expression at the caret.
#include "exprdialog.h"

#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "vtutil/resources.h"

#include "appfw/dialog.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <string_view>

namespace vtdata {

namespace {

enum : UINT { kTextIndex = 10041, kTextFormulaError = 10042 };

const VtStringEntry kStrings[] = {
    {kTextIndex, "Index"},
    {kTextFormulaError, "Formula error"},
};
const vtutil::StringTable g_strings(kStrings);

// The operators and functions, as two lists separated by ";" whose items
// lose their leading blanks (" MOD " becomes "MOD ").
constexpr const char* kFunctionLists[] = {
    "();!;%;^;*;/;\\; MOD ;+;-;>;<;==;>=;<=;<>;NOT(); AND ; OR ; XOR ; EQV ; IMP ;IIF();MIN();MAX();SIN();COS();"
    "TAN();ASIN();ACOS();ATAN();SEC();CSC();COT();SINH();COSH();TANH();COTH();SECH();CSCH();ASINH();ACOSH();"
    "ATANH();ACOTH();ASECH();ACSCH()",
    "ABS();EXP();EXP2();EXP10();LOG();LOG2();LOG10();CEIL();RND();INT();SGN();SQR();FACT();**; DIV ;=;&;|;ATN();"
    "LN();SIGN();SQRT();=>;=<;STATS(\"\",0);S_MIN(\"\");S_MAX(\"\");S_MEAN(\"\");S_STDEV(\"\");S_SUM(\"\");"
    "S_IMAX(\"\");S_IMIN(\"\");S_RANGE(\"\");S_NUM(\"\")",
};

using namespace vtutil::styles;

const VtDlgItem kItems[] = {
    {-1, "STATIC", "変数名", kLabel, 0, 7, 9, 40, 8},
    {kIdMeasurementName, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 7, 190, 12},
    {-1, "STATIC", "計算式", kLabel, 0, 7, 27, 40, 8},
    {kIdExpression, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 25, 190, 12},
    {kIdEditFields, "BUTTON", "編集", kButton, 0, 246, 24, 40, 14},
    {-1, "STATIC", "関数", kLabel, 0, 7, 47, 40, 8},
    {kIdFunctionList, "COMBOBOX", "", kDropList, 0, 50, 45, 140, 150},
    {kIdInsertFunction, "BUTTON", "挿入", kButton, 0, 196, 44, 44, 14},
    {-1, "STATIC", "変数", kLabel, 0, 7, 67, 40, 8},
    {kIdVariableList, "COMBOBOX", "", kDropList, 0, 50, 65, 140, 150},
    {kIdInsertVariable, "BUTTON", "挿入", kButton, 0, 196, 64, 44, 14},
    {IDOK, "BUTTON", "OK", kDefault, 0, 186, 88, 48, 14},
    {IDCANCEL, "BUTTON", "取り消し", kButton, 0, 238, 88, 48, 14},
};
const VtDlgTemplate kTemplate = {nullptr, 132, "ユーザ定義測定項目を追加", kModal, 0, 0, 292, 108, kItems,
    vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

HINSTANCE module()
{
    static const HINSTANCE instance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&module));
    return instance;
}

std::string ownText(UINT id)
{
    return vtutil::LoadText(module(), id);
}

// The caret after an inserted item: just after its first double quote, else
// just after its "(", else after the whole item.
size_t caretInItem(std::string_view item)
{
    if (item.find('(') == std::string_view::npos)
        return item.size();
    const size_t quote = item.find('"');
    return (quote != std::string_view::npos ? quote : item.find('(')) + 1;
}

class ExpressionEditor : public appfw::Dialog {
public:
    ExpressionEditor(HWND mainWindow, HWND owner, UserMeasurementText& edited,
        const std::vector<std::string>& variables, const ExpressionCheck& check)
        : appfw::Dialog(&kTemplate, owner, module())
        , m_mainWindow(mainWindow)
        , m_edited(edited)
        , m_variables(variables)
        , m_check(check)
    {
    }

    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        setItemText(kIdMeasurementName, m_edited.name);
        setItemText(kIdExpression, m_edited.expression);
        HWND functions = item(kIdFunctionList);
        SendMessage(functions, CB_RESETCONTENT, 0, 0);
        for (const std::string& f : ExpressionFunctionItems())
            SendMessage(functions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
        SendMessage(functions, CB_SETCURSEL, 0, 0);
        if (!m_edited.nameEditable)
            SendDlgItemMessage(m_hwnd, kIdMeasurementName, EM_SETREADONLY, TRUE, 0);
        HWND variables = item(kIdVariableList);
        SendMessage(variables, CB_RESETCONTENT, 0, 0);
        std::vector<std::string> names = m_variables;
        names.insert(names.end(), {"pi", ownText(kTextIndex), "NO_DATA"});
        for (const std::string& v : names)
            SendMessage(variables, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(v.c_str()));
        SendMessage(variables, CB_SETCURSEL, 0, 0);
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        switch (LOWORD(wParam)) {
        case kIdInsertFunction:
            insertSelected(kIdFunctionList, true);
            return true;
        case kIdInsertVariable:
            insertSelected(kIdVariableList, false);
            return true;
        case kIdEditFields:
            // The fields read and shown again as they are.
            readFields();
            setItemText(kIdMeasurementName, m_name);
            setItemText(kIdExpression, m_expression);
            return true;
        default:
            return appfw::Dialog::onCommand(wParam, lParam);
        }
    }

    void onOK() override
    {
        readFields();
        const std::string message = m_check ? m_check(m_expression) : std::string();
        if (!message.empty()) {
            if (!pfx::MacroRunning(m_mainWindow))
                MessageBox(m_hwnd, message.c_str(), ownText(kTextFormulaError).c_str(), MB_OK | MB_ICONWARNING);
            SetFocus(item(kIdExpression));
            return;
        }
        m_edited.name = m_name;
        m_edited.expression = m_expression;
        endDialog(IDOK);
    }

private:
    void readFields()
    {
        m_name = itemText(kIdMeasurementName);
        m_expression = itemText(kIdExpression);
    }

    // The selected item of `list` in place of the expression's selection
    // (at the caret when nothing is selected).
    void insertSelected(int list, bool placeCaret)
    {
        const LRESULT index = SendDlgItemMessage(m_hwnd, list, CB_GETCURSEL, 0, 0);
        if (index < 0)
            return;
        const std::string inserted = pfx::ComboItemText(item(list), static_cast<int>(index));
        HWND expression = item(kIdExpression);
        DWORD start = 0;
        SendMessage(expression, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        SendMessage(expression, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(inserted.c_str()));
        SetFocus(expression);
        if (placeCaret) {
            const auto caret = static_cast<LPARAM>(start + caretInItem(inserted));
            SendMessage(expression, EM_SETSEL, static_cast<WPARAM>(caret), caret);
        }
    }

    HWND m_mainWindow;
    UserMeasurementText& m_edited;
    const std::vector<std::string>& m_variables;
    const ExpressionCheck& m_check;
    std::string m_name;
    std::string m_expression;
};

} // namespace

std::vector<std::string> ExpressionFunctionItems()
{
    std::vector<std::string> items;
    for (std::string_view list : kFunctionLists) {
        for (size_t at = 0;;) {
            const size_t end = list.find(';', at);
            std::string_view piece = list.substr(at, end == std::string_view::npos ? list.npos : end - at);
            piece.remove_prefix(std::min(piece.find_first_not_of(' '), piece.size()));
            items.emplace_back(piece);
            if (end == std::string_view::npos)
                break;
            at = end + 1;
        }
    }
    return items;
}

INT_PTR ShowExpressionEditor(HWND mainWindow, HWND owner, UserMeasurementText& edited,
    const std::vector<std::string>& variables, const ExpressionCheck& check)
{
    ExpressionEditor editor(mainWindow, owner, edited, variables, check);
    return editor.doModal();
}

} // namespace vtdata
