#include "dialog.h"

#include "task.h"

#include <vtsys/winuser.h>

namespace annot {
namespace {

const VtDlgItem kItems[] = {
    {kToolbarPlace, "STATIC", "", WS_CHILD | SS_LEFT, 0, 4, 4, 90, 40},
    {kShowBox, "BUTTON", "表示", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 48, 80, 10},
    {kKeepTextBox, "BUTTON", "テキストを保持", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 60, 80, 10},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogTemplate, "注釈", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 98, 74,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

} // namespace

CDlgAnnotation::CDlgAnnotation(CAnnotTask& task, HWND parent)
    : CkTaskDlg(&kTemplate, parent, nullptr)
    , m_task(task)
{
    setAutoDelete(true);
}

bool CDlgAnnotation::onInitDialog()
{
    CkTaskDlg::onInitDialog();
    const CkSetting settings(m_task.MainWindow(), kTaskName);
    m_keepText = settings.GetInt("Keep Text", 0) != 0;
    check(kShowBox, m_showState);
    check(kKeepTextBox, m_keepText);
    return true;
}

void CDlgAnnotation::onCancel()
{
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

void CDlgAnnotation::show()
{
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_SHOW);
}

void CDlgAnnotation::hide()
{
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_HIDE);
}

bool CDlgAnnotation::visible() const
{
    return m_hwnd && IsWindowVisible(m_hwnd);
}

void CDlgAnnotation::updateToolbar()
{
}

void CDlgAnnotation::setShowState(bool show, bool fromCheckBox)
{
    m_showState = show;
    if (!fromCheckBox && m_hwnd)
        check(kShowBox, show);
    updateToolbar();
}

void CDlgAnnotation::OnDestroy()
{
    CkSetting settings(m_task.MainWindow(), kTaskName);
    settings.SetInt("Keep Text", m_keepText ? 1 : 0);
    CkTaskDlg::OnDestroy();
    m_task.dialogGone();
}

int AnnotContextMenu(CAnnotTask&, HWND)
{
    return 0;
}

int AnnotEditCommand(CAnnotTask&, int)
{
    return 0;
}

} // namespace annot
