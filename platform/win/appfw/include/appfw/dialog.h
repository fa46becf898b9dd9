// Dialogs over the system's dialog templates, and property sheets whose
// pages are child dialogs inside one sheet window.
#ifndef APPFW_DIALOG_H
#define APPFW_DIALOG_H

#include "appfw/window.h"

#include <string>
#include <vector>

namespace appfw {

class VTSYS_API Dialog : public Window {
public:
    // A template registered for `instance` (null: the application's) by name
    // or by MAKEINTRESOURCE(id).
    explicit Dialog(LPCSTR templateName, HWND owner = nullptr, HINSTANCE instance = nullptr);
    explicit Dialog(UINT templateId, HWND owner = nullptr, HINSTANCE instance = nullptr);
    explicit Dialog(const VtDlgTemplate* tmpl, HWND owner = nullptr, HINSTANCE instance = nullptr);
    ~Dialog() override;

    // Modal: runs until endDialog; returns its result, -1 when the dialog
    // cannot be created.  The help context id (setHelpContext) is the
    // application's current help context for the dialog's duration.
    virtual INT_PTR doModal();
    // Modeless; the owner stays enabled.
    bool create(HWND owner = nullptr);
    void endDialog(INT_PTR result);
    bool isModal() const { return m_modal; }
    void setHelpContext(DWORD id) { m_helpContext = id; }

    // Return true to let the system focus the first control.
    virtual bool onInitDialog();
    // IDOK / IDCANCEL; the defaults end the dialog (modal) or destroy it
    // (modeless) with that id.
    virtual void onOK();
    virtual void onCancel();
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool preTranslateMessage(MSG* msg) override;

    HWND item(int id) const { return GetDlgItem(m_hwnd, id); }
    std::string itemText(int id) const;
    void setItemText(int id, const std::string& text) const { SetDlgItemText(m_hwnd, id, text.c_str()); }
    int itemInt(int id, bool* ok = nullptr) const;
    void setItemInt(int id, int value) const { SetDlgItemInt(m_hwnd, id, static_cast<UINT>(value), TRUE); }
    bool isChecked(int id) const { return IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED; }
    void check(int id, bool on) const { CheckDlgButton(m_hwnd, id, on ? BST_CHECKED : BST_UNCHECKED); }

    static INT_PTR dialogProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    friend class PropertySheet;
    // Binds the object to its window (first message of the dialog).
    void attach(HWND hwnd);
    const VtDlgTemplate* findTemplate() const;
    HINSTANCE templateInstance() const;
    void postNcDestroy() override;

    LPCSTR m_templateName = nullptr;
    const VtDlgTemplate* m_template = nullptr;
    HINSTANCE m_instance = nullptr;
    HWND m_owner = nullptr;
    bool m_modal = false;
    DWORD m_helpContext = 0;
};

// Property sheet messages (sent to the sheet window) and page
// notifications (WM_NOTIFY to a page; the answer in DWLP_MSGRESULT).
constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
constexpr UINT PSM_ADDPAGE = WM_USER + 103;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_SETTITLE = WM_USER + 111;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr UINT PSM_INDEXTOPAGE = WM_USER + 127;
constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
constexpr int PSNRET_NOERROR = 0;
constexpr int PSNRET_INVALID = 1;
constexpr int PSNRET_INVALID_NOCHANGEPAGE = 2;
constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_APPLYNOW = 4;
// Control ids inside the sheet window.
constexpr int IDC_SHEET_TABS = 0x3020; // the tab control, one tab per page
constexpr int IDC_SHEET_APPLY = static_cast<int>(ID_APPLY_NOW);

// The WM_NOTIFY record of page notifications.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};

class PropertySheet;

class VTSYS_API PropertyPage : public Dialog {
public:
    explicit PropertyPage(LPCSTR templateName, HINSTANCE instance = nullptr);
    explicit PropertyPage(UINT templateId, HINSTANCE instance = nullptr);
    explicit PropertyPage(const VtDlgTemplate* tmpl, HINSTANCE instance = nullptr);

    // The caption on the page's tab: the template's caption unless set
    // (a sheet that shows the page shows the new caption on its tab).
    std::string caption() const;
    void setCaption(const std::string& caption);
    PropertySheet* sheet() const { return m_sheet; }

    // The page became current (true: accept), is left (false: stay), OK or
    // Apply was pressed (false: stay on this page), Cancel was pressed.
    virtual bool onSetActive();
    virtual bool onKillActive();
    virtual bool onApply();
    virtual void onReset();
    virtual bool onQueryCancel();
    // Marks the page changed (enables Apply) or unchanged.
    void setModified(bool changed = true);
    bool isModified() const { return m_changed; }

    void onOK() override { }
    void onCancel() override { }
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class PropertySheet;
    PropertySheet* m_sheet = nullptr;
    std::string m_caption;
    bool m_changed = false;
    VtDlgTemplate m_childTemplate {}; // the page's template made a child
};

class VTSYS_API PropertySheet : public Dialog {
public:
    explicit PropertySheet(const std::string& caption, HWND owner = nullptr, int startPage = 0);
    ~PropertySheet() override;

    // Pages are not owned; they must outlive the sheet's window.  A page
    // removed while the sheet is shown loses its window; when it was the
    // current page the next one (else the one before) becomes current.
    // PSM_ADDPAGE and PSM_REMOVEPAGE do the same for a PropertyPage* in
    // lParam (PSM_REMOVEPAGE: or the index in wParam when lParam is 0).
    void addPage(PropertyPage* page);
    void removePage(int index);
    void removePage(PropertyPage* page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    PropertyPage* page(int index) const;
    int activeIndex() const { return m_active; }
    PropertyPage* activePage() const { return page(m_active); }
    // Makes a page current (the old page may refuse to be left).
    bool setActivePage(int index);
    // Whether Apply is enabled (a page marked itself changed).
    bool isApplyEnabled() const;
    void setCaption(const std::string& caption) { m_caption = caption; }
    const std::string& caption() const { return m_caption; }

    // Modal: IDOK after OK, IDCANCEL after Cancel (Apply does not close).
    INT_PTR doModal() override;
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Applies every page (PSN_APPLY); false when one refused (it becomes current).
    bool apply();

protected:
    friend class PropertyPage; // a page's new caption goes to its tab
    // The sheet's own template made of `items` (the tab control and the
    // buttons), captioned with the sheet's caption, `width` x `height`
    // dialog units at (x, y); the next window made is this sheet, with no
    // page current yet.
    void useSheetItems(std::vector<VtDlgItem> items, int width, int height, int x = 0, int y = 0);
    void layoutPages();
    bool createPage(int index);
    // The tab control's height for the largest page at its width (toPages:
    // and the width for it too), the buttons below it and the sheet around
    // them; the pages in its display area.
    void fitToTabs(bool toPages = false);
    void placePage(PropertyPage* page);
    // The user's move to another page: Ctrl+Tab, Ctrl+PageDown (+1) and
    // with Shift or Ctrl+PageUp (-1), round from the last to the first.
    void stepPage(int delta);
    // Makes a page current; the old one is asked to be left only when
    // askOld (the tab control asked it already in TCN_SELCHANGING).
    bool changePage(int index, bool askOld);
    void updateTab(int index);

    std::string m_caption;
    std::vector<PropertyPage*> m_pages;
    int m_active = -1;
    int m_startPage = 0;
    VtDlgTemplate m_sheetTemplate {};
    std::vector<VtDlgItem> m_sheetItems;
    HHOOK m_keyHook = nullptr; // hands Ctrl+Tab to the sheet before the dialog's keys
    bool m_fitting = false;
};

} // namespace appfw

#endif // APPFW_DIALOG_H
