// The test harness: scripted answers for message boxes, modal dialogs and
// popup menus, the record of what was shown, and queue pumping.
#include "backend.h"
#include "harness_internal.h"
#include "wincore.h"

#include <mutex>

namespace vtsys::harness {

namespace {

// Answers message boxes, modal dialogs and popup menus through responders held in one shared
// state. The functions in detail copy the installed responder and call it with no lock held; when
// there is none or it throws, a message box gets its default button, a popup menu gets 0 and a
// dialog is left to the caller. Boxes and dialog titles are also recorded, while popup menus keep
// only a responder.
struct HarnessState {
    detail::ShownRecord<ShownMessageBox, MessageBoxResponder> boxes;
    detail::ShownRecord<std::string, DialogResponder> dialogs;
    std::mutex popupMutex;
    PopupMenuResponder popupResponder;
};

HarnessState& state()
{
    // Never destroyed, so calls made while the process exits still find it.
    static HarnessState* s = new HarnessState;
    return *s;
}

// Message box button sets (MB_TYPEMASK values 0..6) and their ids.
constexpr int IDOK_ = 1, IDCANCEL_ = 2, IDABORT_ = 3, IDRETRY_ = 4, IDIGNORE_ = 5, IDYES_ = 6, IDNO_ = 7,
              IDTRYAGAIN_ = 10, IDCONTINUE_ = 11;

} // namespace

void setMessageBoxResponder(MessageBoxResponder responder)
{
    state().boxes.setResponder(std::move(responder));
}

const std::vector<ShownMessageBox>& shownMessageBoxes()
{
    return state().boxes.shown();
}

void clearShownMessageBoxes()
{
    state().boxes.clearShown();
}

void setDialogResponder(DialogResponder responder)
{
    state().dialogs.setResponder(std::move(responder));
}

const std::vector<std::string>& shownDialogs()
{
    return state().dialogs.shown();
}

void clearShownDialogs()
{
    state().dialogs.clearShown();
}

void setPopupMenuResponder(PopupMenuResponder responder)
{
    std::lock_guard lock(state().popupMutex);
    state().popupResponder = std::move(responder);
}

void setScreenSize(int width, int height)
{
    core::setScreenSize(width, height);
}

void chooseMenuItem(HWND window, UINT id)
{
    // Posted rather than sent: the command runs only when the thread's queue is next pumped, for
    // instance by pumpPending.
    PostMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void pumpPending()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has already taken the quit off the queue, so it is posted again with its exit
        // code. Without the break the loop would fetch that same quit forever.
        if (msg.message == WM_QUIT) {
            // Leave the quit for the loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

namespace detail {

bool isHeadless()
{
    return backend::current().isHeadless();
}

int defaultMessageBoxAnswer(UINT type)
{
    static const int sets[7][3] = {
        {IDOK_, 0, 0},
        {IDOK_, IDCANCEL_, 0},
        {IDABORT_, IDRETRY_, IDIGNORE_},
        {IDYES_, IDNO_, IDCANCEL_},
        {IDYES_, IDNO_, 0},
        {IDRETRY_, IDCANCEL_, 0},
        {IDCANCEL_, IDTRYAGAIN_, IDCONTINUE_},
    };
    const UINT set = type & 0x0F;
    const int* buttons = sets[set < 7 ? set : 0];
    const UINT def = (type >> 8) & 0x0F; // MB_DEFBUTTON1..4 = 0x000, 0x100, 0x200, 0x300
    // Type 0x103 is set 3 with second button, giving IDNO_. Type 0x201 names a third button that
    // set 1 lacks, so the first, IDOK_, is returned.
    if (def < 3 && buttons[def])
        return buttons[def];
    return buttons[0];
}

int answerMessageBox(ShownMessageBox& box)
{
    const MessageBoxResponder responder = state().boxes.responder();
    int answer = 0;
    if (responder) {
        try {
            answer = responder(box);
        } catch (...) {
            answer = 0;
        }
    }
    // 0 is no button id, so it stands for "no answer" here.
    if (answer == 0)
        answer = defaultMessageBoxAnswer(box.type);
    box.answer = answer;
    // Kept after the responder ran, so the record holds the answer; boxes the responder itself
    // showed come earlier in it.
    state().boxes.keep(box);
    return answer;
}

bool hasDialogResponder()
{
    return static_cast<bool>(state().dialogs.responder());
}

void runDialogResponder(HWND dialog)
{
    char title[512] = "";
    GetWindowText(dialog, title, sizeof(title));
    const DialogResponder responder = state().dialogs.keepAndAsk(title);
    if (!responder)
        return;
    try {
        responder(dialog);
    } catch (...) {
    }
}

UINT answerPopupMenu(HMENU menu)
{
    PopupMenuResponder responder;
    {
        // The scope ends before the call, as the responder may install another one and the mutex
        // is not recursive.
        std::lock_guard lock(state().popupMutex);
        responder = state().popupResponder;
    }
    if (!responder)
        return 0;
    try {
        return responder(menu);
    } catch (...) {
        return 0;
    }
}

} // namespace detail

} // namespace vtsys::harness
