// Dialogs over the system's dialog templates.
//
// The dialog procedure only binds the object at WM_INITDIALOG: the dialog
// window is then subclassed, so every later message reaches windowProc, and
// the default processing is the dialog class's own procedure (which asks
// the dialog procedure again and gets "not handled").
#include "appfw/app.h"
#include "appfw/dialog.h"

namespace appfw {

Dialog::Dialog(LPCSTR templateName, HWND owner, HINSTANCE instance)
    : m_templateName(templateName)
    , m_instance(instance)
    , m_owner(owner)
{
}

Dialog::Dialog(UINT templateId, HWND owner, HINSTANCE instance)
    : m_templateName(MAKEINTRESOURCE(templateId))
    , m_instance(instance)
    , m_owner(owner)
{
}

Dialog::Dialog(const VtDlgTemplate* tmpl, HWND owner, HINSTANCE instance)
    : m_template(tmpl)
    , m_instance(instance)
    , m_owner(owner)
{
}

Dialog::~Dialog() = default;

HINSTANCE Dialog::templateInstance() const
{
    if (m_instance)
        return m_instance;
    Application* a = Application::instance();
    return a ? a->instanceHandle() : nullptr;
}

const VtDlgTemplate* Dialog::findTemplate() const
{
    if (m_template)
        return m_template;
    if (!m_templateName)
        return nullptr;
    return vtsysFindDialogTemplate(templateInstance(), m_templateName);
}

INT_PTR Dialog::dialogProcThunk(HWND hwnd, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg != WM_INITDIALOG)
        return FALSE;
    auto* d = reinterpret_cast<Dialog*>(lParam);
    if (!d)
        return TRUE;
    if (Window::fromHandle(hwnd) != d)
        d->attach(hwnd);
    try {
        return d->onInitDialog() ? TRUE : FALSE;
    } catch (...) {
        return TRUE;
    }
}

void Dialog::attach(HWND hwnd)
{
    subclassWindow(hwnd);
}

INT_PTR Dialog::doModal()
{
    if (m_hwnd)
        return -1;
    const VtDlgTemplate* tmpl = findTemplate();
    if (!tmpl)
        return -1;
    HWND owner = m_owner;
    Application* a = Application::instance();
    if (!owner && a && a->mainWindow())
        owner = a->mainWindow()->hwnd();
    // The dialog's help topic is the current one while it is shown.
    const DWORD savedHelp = a ? a->helpContext() : 0;
    if (a && m_helpContext)
        a->setHelpContext(m_helpContext);
    m_modal = true;
    const INT_PTR result
        = DialogBoxIndirectParam(templateInstance(), tmpl, owner, dialogProcThunk, reinterpret_cast<LPARAM>(this));
    m_modal = false;
    if (m_hwnd)
        unsubclassWindow();
    if (a && m_helpContext)
        a->setHelpContext(savedHelp);
    return result;
}

bool Dialog::create(HWND owner)
{
    if (m_hwnd)
        return false;
    const VtDlgTemplate* tmpl = findTemplate();
    if (!tmpl)
        return false;
    if (owner)
        m_owner = owner;
    m_modal = false;
    HWND hwnd
        = CreateDialogIndirectParam(templateInstance(), tmpl, m_owner, dialogProcThunk, reinterpret_cast<LPARAM>(this));
    if (hwnd && !m_hwnd)
        attach(hwnd);
    return hwnd != nullptr && m_hwnd == hwnd;
}

void Dialog::endDialog(INT_PTR result)
{
    if (!m_hwnd)
        return;
    if (m_modal)
        EndDialog(m_hwnd, result);
    else
        DestroyWindow(m_hwnd);
}

bool Dialog::onInitDialog()
{
    return true;
}
void Dialog::onOK()
{
    endDialog(IDOK);
}
void Dialog::onCancel()
{
    endDialog(IDCANCEL);
}

bool Dialog::onCommand(WPARAM wParam, LPARAM)
{
    const UINT code = HIWORD(wParam);
    if (code != BN_CLICKED)
        return false;
    switch (LOWORD(wParam)) {
    case IDOK:
        onOK();
        return true;
    case IDCANCEL:
        onCancel();
        return true;
    default:
        return false;
    }
}

LRESULT Dialog::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return Window::windowProc(msg, wParam, lParam);
}

bool Dialog::preTranslateMessage(MSG* msg)
{
    // Keyboard navigation of modeless dialogs; modal ones and pages are
    // served by their own loop or sheet.
    if (m_modal || !m_hwnd || (GetWindowLong(m_hwnd, GWL_STYLE) & WS_CHILD))
        return false;
    return IsDialogMessage(m_hwnd, msg) != FALSE;
}

void Dialog::postNcDestroy()
{
    Window::postNcDestroy();
}

std::string Dialog::itemText(int id) const
{
    HWND h = item(id);
    if (!h)
        return {};
    const int n = GetWindowTextLength(h);
    std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    const UINT got = GetDlgItemText(m_hwnd, id, s.data(), n + 1);
    s.resize(got);
    return s;
}

int Dialog::itemInt(int id, bool* ok) const
{
    BOOL translated = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(m_hwnd, id, &translated, TRUE));
    if (ok)
        *ok = translated != FALSE;
    return v;
}

} // namespace appfw
