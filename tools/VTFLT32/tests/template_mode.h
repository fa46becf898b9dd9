// What the tests of template mode share: template mode on for a test with
// the tool's menu item in the table, the macro message window found by the
// text it shows, and a command run while the macro waits, with something
// done inside the wait that ends it.
#pragma once

#include "model/macroflags.h"
#include "model/menu.h"
#include "vtproto/appmsg.h"

#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <functional>

namespace flttest {

// Template mode on while the object lives, with the menu item `text` of
// the tool (its number and command id) in the menu table.
class TemplateModeOn {
public:
    TemplateModeOn(const char* text, int number, UINT commandId)
    {
        MenuItemEntry item;
        item.module = "vtflt32.dll";
        item.text = text;
        item.number = number;
        item.commandId = commandId;
        menuItemTable().entries.push_back(item);
        m_previousRunning = SetMacroRunningFlag(1);
        SetTemplateMode(1);
    }
    ~TemplateModeOn()
    {
        SetTemplateMode(0);
        SetMacroRunningFlag(m_previousRunning);
        menuItemTable().reset();
    }
    TemplateModeOn(const TemplateModeOn&) = delete;
    TemplateModeOn& operator=(const TemplateModeOn&) = delete;

private:
    int m_previousRunning = 0;
};

// The top window holding a child that shows `text` (the macro message
// window); null when there is none.
inline HWND windowShowing(const char* text)
{
    struct Search {
        const char* text;
        HWND found;
    } search {text, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (FindWindowEx(w, nullptr, nullptr, s->text)) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What `run` answers, run while the macro waits in template mode: `during`
// runs once inside the wait and ends it; should nothing end the wait, a
// guard ends it as Continue after 5 s.  A failure when `during` never ran.
template<typename Run> auto runWaiting(HWND frame, std::function<void()> during, Run run) -> decltype(run())
{
    static std::function<void()>* pending;
    static bool ran;
    static HWND mainFrame;
    pending = &during;
    ran = false;
    mainFrame = frame;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        if (ran)
            return;
        ran = true;
        (*pending)();
    });
    const UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        SendMessage(mainFrame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
    });
    const auto result = run();
    KillTimer(nullptr, timer);
    KillTimer(nullptr, guard);
    EXPECT_TRUE(ran) << "the command waited in the macro message window";
    return result;
}

} // namespace flttest
