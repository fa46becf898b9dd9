// What the rest of the system layer needs from the test harness: the
// answers for message boxes, modal dialogs and popup menus while nobody is
// at the screen.
#pragma once

#include "vtsys/harness.h"

#include <mutex>
#include <utility>
#include <vector>

namespace vtsys::harness::detail {

// The responder a test installs for one kind of window and the record of
// every such window shown, in order, under one lock.
template<typename Shown, typename Responder> class ShownRecord {
public:
    void setResponder(Responder responder)
    {
        std::lock_guard lock(m_mutex);
        m_responder = std::move(responder);
    }
    // A copy to call outside the lock: a responder may show another window.
    Responder responder()
    {
        std::lock_guard lock(m_mutex);
        return m_responder;
    }
    void keep(const Shown& shown)
    {
        std::lock_guard lock(m_mutex);
        m_shown.push_back(shown);
    }
    // Keeps a window being shown; the responder to ask about it.
    Responder keepAndAsk(const Shown& shown)
    {
        std::lock_guard lock(m_mutex);
        m_shown.push_back(shown);
        return m_responder;
    }
    void clearShown()
    {
        std::lock_guard lock(m_mutex);
        m_shown.clear();
    }
    const std::vector<Shown>& shown() const { return m_shown; }

private:
    std::mutex m_mutex;
    Responder m_responder;
    std::vector<Shown> m_shown;
};

// True while no display backend is active (always, for now): message boxes,
// modal dialogs and popup menus are answered by the harness.
bool isHeadless();

// Records the box in shownMessageBoxes(), asks the responder and returns the
// button id (the default button when there is no responder or it returned
// 0); box.answer is set to the result.
int answerMessageBox(ShownMessageBox& box);

// Called by the modal dialog loop once, after WM_INITDIALOG: records the
// dialog's title in shownDialogs() and runs the responder, if any.  The
// caller ends the dialog with its default answer when it is still open
// afterwards and the queue is empty.
void runDialogResponder(HWND dialog);
// True when a dialog responder is installed.
bool hasDialogResponder();

// TrackPopupMenu without a display: the id of the chosen item, 0 when the
// menu is dismissed (no responder).
UINT answerPopupMenu(HMENU menu);

// The default answer of a message box of the given MB_ type: its default
// button (MB_DEFBUTTON1..4 of the button set).
int defaultMessageBoxAnswer(UINT type);

} // namespace vtsys::harness::detail
