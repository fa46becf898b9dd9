// A main window for the dialog tests: it answers the requests a dialog
// makes (client registration, front window, document id, points to image
// at twice the window's scale) and keeps the subs an event would run.
#pragma once

#include "dialog.h"
#include "state.h"
#include "vtovrl32.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The library's inner parts, reached through its test entries.
namespace dlg {

// The wrappers below go through this table and give the tests the library's own state, so what a
// test changes there lasts until something sets it back.
inline const vtovrl::DialogTestEntries& entries()
{
    return *OverlayDialogTestEntries();
}
// The pointer is borrowed: the registry owns the dialog, so look it up again after anything that
// may destroy it. An id without a dialog gives null.
inline vtovrl::MacroDialog* findDialog(int16_t id)
{
    return entries().findDialog(id);
}
inline bool parseDescription(const char* text, vtovrl::ControlDescription& out)
{
    return entries().parseDescription(text, out);
}
inline std::vector<double> parseNumbers(const char* text)
{
    return entries().parseNumbers(text);
}
inline std::vector<std::string> listItems(const std::string& caption)
{
    return entries().listItems(caption);
}
inline size_t fittingLength(const std::string& text, size_t size)
{
    return entries().fittingLength(text, size);
}
// Null takes the runner away again, as TearDown does.
inline void setSubRunner(vtovrl::SubRunner runner)
{
    entries().setSubRunner(std::move(runner));
}
inline void setModalResponder(vtovrl::ModalResponder responder)
{
    entries().setModalResponder(std::move(responder));
}
// A reference to the live state, so assignments through it act on the library at once.
inline vtovrl::OverlayState& overlayState()
{
    return entries().overlayState();
}
inline void ensureAttached()
{
    entries().ensureAttached();
}
inline bool anyDialog()
{
    return entries().anyDialog();
}
inline void setMainProgramWait(bool wait)
{
    entries().setMainProgramWait(wait);
}

} // namespace dlg

namespace dialog_test {

struct MainLog {
    std::vector<HWND> frontWindows; // REQ_SET_FRONT_WINDOW in order
    std::vector<WPARAM> macroMessages;
    std::vector<WPARAM> requests; // every application request in order
    // Set to -1 to make the clicked window count as no image window.
    int documentId = 7;
    // What the user does while the main program waits for a modal dialog
    // (MSG_MACRO_MESSAGE with wParam 2).
    std::function<void()> duringWait;
};

// A window procedure has no access to the fixture, so the log is one object for the whole test
// program, and SetUp resets it.
inline MainLog& mainLog()
{
    static MainLog log;
    return log;
}

inline LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MainLog& log = mainLog();
    if (msg == MSG_APP_REQUEST) {
        log.requests.push_back(wParam);
        switch (wParam) {
        case REQ_REGISTER_CLIENT:
            // Any number but -1 will do, because -1 in clientSlot means not registered.
            return 5;
        case REQ_SET_FRONT_WINDOW:
            log.frontWindows.push_back(reinterpret_cast<HWND>(lParam));
            return 0;
        case REQ_WINDOW_DOC_ID:
            return log.documentId;
        case REQ_POINTS_TO_IMAGE: {
            // The answer is written into the caller's own arrays: the window point 10,20 comes
            // back as the image point 20,40.
            auto* r = reinterpret_cast<PointListRequest*>(lParam);
            for (int i = 0; i < r->count; ++i)
                r->imagePoints[i] = {r->windowPoints[i].x * 2, r->windowPoints[i].y * 2};
            return 0;
        }
        default:
            return 0;
        }
    }
    if (msg == MSG_MACRO_MESSAGE) {
        log.macroMessages.push_back(wParam);
        // Runs inside the send, so the test acts while the library's call is still waiting for its
        // answer.
        if (wParam == 2 && log.duringWait)
            log.duringWait();
        return 0;
    }
    if (msg == MSG_NEXT_UNIQUE_ID)
        return -200; // the main program's wait ids count down from -2
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Each test gets its own main window and an unregistered client, and every sub the library wants
// to run lands in subs instead of a macro.
class MacroDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = &mainProc;
        wc.lpszClassName = "MacroDialogsMain";
        RegisterClass(&wc);
        main = CreateWindow(
            "MacroDialogsMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        // A fatal failure here skips the test's body, but TearDown still runs.
        ASSERT_NE(main, nullptr);
        dlg::ensureAttached();
        dlg::overlayState().mainWindow = main;
        // A slot left from an earlier test would make ensureReady skip the registration with this
        // new window.
        dlg::overlayState().clientSlot = -1;
        mainLog() = MainLog {};
        subs.clear();
        dlg::setSubRunner([this](const std::string& sub) {
            // Recorded before onSub acts, so a sub that is started from within onSub comes after
            // its cause in the list.
            subs.push_back(sub);
            if (onSub)
                onSub(sub);
        });
    }
    void TearDown() override
    {
        // The function usually refers to locals of the test's body, which are gone by now, and
        // destroying the dialogs below must not reach them.
        onSub = nullptr;
        dlg::setModalResponder(nullptr);
        dlg::setMainProgramWait(false);
        mainLog().duringWait = nullptr;
        // The dialogs go while the runner and the main window still exist. The hook is null when
        // no dialog service has set it.
        if (dlg::overlayState().dialogs.destroyAll)
            dlg::overlayState().dialogs.destroyAll();
        // The runner holds this fixture's address and must not outlive it.
        dlg::setSubRunner(nullptr);
        vtsys::harness::useManualClock(false);
        // Forgotten before the window is destroyed, so the library's state never holds a dead
        // handle.
        dlg::overlayState().mainWindow = nullptr;
        dlg::overlayState().clientSlot = -1;
        DestroyWindow(main);
    }

    // Shows the dialog modeless at 0,0 fitted to its controls.
    HWND showModeless(SHORT dialog, SHORT mode = 1)
    {
        const RECT fit {0, 0, -1, 0};
        // A non-fatal check, since the ASSERT forms can't be used in a function that returns a
        // value.
        EXPECT_EQ(VtDlgShow(dialog, mode, &fit), dialog);
        const vtovrl::MacroDialog* d = dlg::findDialog(dialog);
        return d ? d->window : nullptr;
    }

    HWND main = nullptr;
    std::vector<std::string> subs;
    std::function<void(const std::string&)> onSub;
};

inline short getShort(SHORT dialog, SHORT control, LONG size = 2)
{
    // An unlikely value, so an answer of 0 that wrote nothing shows up in the caller's comparison.
    short v = -12345;
    EXPECT_EQ(VtDlgGet(dialog, control, size, &v), 0);
    return v;
}

inline std::string getText(SHORT dialog, SHORT control, LONG size = 256)
{
    // Filled with X, so a text that was not terminated comes back with the filling behind it and
    // fails the comparison.
    std::string buffer(static_cast<size_t>(size), 'X');
    EXPECT_EQ(VtDlgGet(dialog, control, size, buffer.data()), 0);
    return buffer.substr(0, buffer.find('\0'));
}

} // namespace dialog_test
