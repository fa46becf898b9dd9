// The variable name dialog (dialog 133): the column's list text and the
// name its values go by in expressions.
#include "varnamedialog.h"
#include "window.h"

#include "appfw/dialog.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

namespace vtdata {

namespace {

using namespace vtutil::styles;

const VtDlgItem kItems[] = {
    {-1, "STATIC", "測定項目", kLabel, 0, 7, 9, 40, 8},
    {kIdVarMeasurement, "EDIT", "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0, 50, 7, 180, 12},
    {-1, "STATIC", "変数名", kLabel, 0, 7, 27, 40, 8},
    {kIdVarName, "EDIT", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 25, 180, 12},
    {IDOK, "BUTTON", "OK", kDefault, 0, 130, 46, 48, 14},
    {IDCANCEL, "BUTTON", "取り消し", kButton, 0, 182, 46, 48, 14},
};
const VtDlgTemplate kTemplate
    = {nullptr, 133, "変数名", kModal, 0, 0, 238, 66, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class VariableNameDialog : public appfw::Dialog {
public:
    VariableNameDialog(CollectorTask& task, HWND owner, MeasurementEntry& column)
        : appfw::Dialog(&kTemplate, owner, Module())
        , m_task(task)
        , m_column(column)
    {
    }

    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        std::string shown;
        for (char c : m_column.listText())
            shown += c == '\t' ? std::string(4, ' ') : std::string(1, c);
        setItemText(kIdVarMeasurement, shown);
        setItemText(kIdVarName, m_column.variableName());
        return true;
    }

    void onOK() override
    {
        const std::string name = itemText(kIdVarName);
        if (name != m_column.variableName()) {
            m_column.varName = name;
            RecordWindowStatement(m_task,
                "VtDcSetVarName(" + PfxMakeQuoteString(m_column.dataSet.c_str()) + ", "
                    + PfxMakeQuoteString(m_column.name.value_or("").c_str()) + ", " + std::to_string(m_column.subIndex)
                    + ", " + PfxMakeQuoteString(name.c_str()) + ")");
        }
        endDialog(IDOK);
    }

private:
    CollectorTask& m_task;
    MeasurementEntry& m_column;
};

} // namespace

INT_PTR ShowVariableNameDialog(CollectorTask& task, HWND owner, MeasurementEntry& column)
{
    VariableNameDialog dialog(task, owner, column);
    return dialog.doModal();
}

} // namespace vtdata
