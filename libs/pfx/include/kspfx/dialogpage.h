// A page of a tool window made from a dialog template: its window, made
// once as a child of the tool window and found again while it stands, and
// the dialog procedure every such page has: the window kept at
// WM_INITDIALOG, commands passed on unless the page is filling its own
// controls, the window forgotten at WM_DESTROY, every other message the
// page's own.  `Interface` is the tool's page interface (its Window() is
// served here).  Header only.
//
//     class OptionsPageImpl : public pfx::DialogPage<OptionsPage> {
//         HWND Create(HWND toolWindow, const RECT& area) override
//         {
//             if (Window())
//                 return m_window;
//             if (!makeWindow(ToolModule(), kTemplate, toolWindow))
//                 return nullptr;
//             ...
//         }
//         void command(int id, int code) override;
//         INT_PTR message(UINT msg, WPARAM wParam, LPARAM lParam) override;
//     };
#ifndef KSPFX_DIALOGPAGE_H
#define KSPFX_DIALOGPAGE_H

#include "kspfx/dialogowner.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

namespace pfx {

template<class Interface> class DialogPage : public Interface {
public:
    HWND Window() const override { return m_window && IsWindow(m_window) ? m_window : nullptr; }

protected:
    DialogPage() = default;
    // A page whose own destructor has not destroyed the window has it
    // destroyed here; its messages then reach only what is declared here.
    ~DialogPage() override { destroyWindow(); }
    DialogPage(const DialogPage&) = delete;
    DialogPage& operator=(const DialogPage&) = delete;

    // The window made from `tmpl` of `module` as a child of `parent`; false
    // when it could not be made.
    bool makeWindow(HINSTANCE module, const VtDlgTemplate& tmpl, HWND parent)
    {
        m_window = CreateDialogIndirectParam(
            module, &tmpl, parent, &DialogPage::dialogProc, reinterpret_cast<LPARAM>(static_cast<DialogPage*>(this)));
        return m_window != nullptr;
    }
    // The window destroyed while the page is whole (from the page's own
    // destructor, so that what it answers at WM_DESTROY is still there).
    void destroyWindow()
    {
        if (HWND window = Window())
            DestroyWindow(window);
    }

    // WM_INITDIALOG, m_window already set: true to have the dialog set the
    // focus.
    virtual bool initialised() { return false; }
    // WM_COMMAND's control and notification.
    virtual void command(int, int) { }
    // WM_DESTROY, before the window is forgotten.
    virtual void destroyed() { }
    // Any other message: what the dialog procedure answers.
    virtual INT_PTR message(UINT, WPARAM, LPARAM) { return FALSE; }

    HWND m_window = nullptr;
    // Set while the page fills its controls: their notifications are not
    // the user's commands.
    bool m_filling = false;

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* page = dialogOwner<DialogPage>(window, message, lParam);
        if (!page)
            return FALSE;
        switch (message) {
        case WM_INITDIALOG:
            page->m_window = window;
            return page->initialised() ? TRUE : FALSE;
        case WM_COMMAND:
            if (!page->m_filling)
                page->command(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_DESTROY:
            page->destroyed();
            SetWindowLongPtr(window, GWLP_USERDATA, 0);
            page->m_window = nullptr;
            return FALSE;
        default:
            return page->message(message, wParam, lParam);
        }
    }
};

} // namespace pfx

#endif
