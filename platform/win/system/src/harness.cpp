// The test harness: scripted answers for message boxes, modal dialogs and
// popup menus, the record of what was shown, and queue pumping.
#include "backend.h"
#include "harness_internal.h"
#include "wincore.h"

#include <mutex>

namespace vtsys::harness {

namespace {

struct HarnessState {
    std::mutex m;
    MessageBoxResponder messageBoxResponder;
    DialogResponder dialogResponder;
    PopupMenuResponder popupResponder;
    std::vector<ShownMessageBox> boxes;
    std::vector<std::string> dialogs;
};

HarnessState& state()
{
    static HarnessState* s = new HarnessState;
    return *s;
}

// Message box button sets (MB_TYPEMASK values 0..6) and their ids.
constexpr int IDOK_ = 1, IDCANCEL_ = 2, IDABORT_ = 3, IDRETRY_ = 4, IDIGNORE_ = 5, IDYES_ = 6, IDNO_ = 7,
              IDTRYAGAIN_ = 10, IDCONTINUE_ = 11;

} // namespace

void setMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> lock(state().m);
    state().messageBoxResponder = std::move(responder);
}

const std::vector<ShownMessageBox>& shownMessageBoxes()
{
    return state().boxes;
}

void clearShownMessageBoxes()
{
    std::lock_guard<std::mutex> lock(state().m);
    state().boxes.clear();
}

void setDialogResponder(DialogResponder responder)
{
    std::lock_guard<std::mutex> lock(state().m);
    state().dialogResponder = std::move(responder);
}

const std::vector<std::string>& shownDialogs()
{
    return state().dialogs;
}

void clearShownDialogs()
{
    std::lock_guard<std::mutex> lock(state().m);
    state().dialogs.clear();
}

void setPopupMenuResponder(PopupMenuResponder responder)
{
    std::lock_guard<std::mutex> lock(state().m);
    state().popupResponder = std::move(responder);
}

void setScreenSize(int width, int height)
{
    core::setScreenSize(width, height);
}

void chooseMenuItem(HWND window, UINT id)
{
    PostMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void pumpPending()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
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
    if (def < 3 && buttons[def])
        return buttons[def];
    return buttons[0];
}

int answerMessageBox(ShownMessageBox& box)
{
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> lock(state().m);
        responder = state().messageBoxResponder;
    }
    int answer = 0;
    if (responder) {
        try {
            answer = responder(box);
        } catch (...) {
            answer = 0;
        }
    }
    if (answer == 0)
        answer = defaultMessageBoxAnswer(box.type);
    box.answer = answer;
    std::lock_guard<std::mutex> lock(state().m);
    state().boxes.push_back(box);
    return answer;
}

bool hasDialogResponder()
{
    std::lock_guard<std::mutex> lock(state().m);
    return static_cast<bool>(state().dialogResponder);
}

void runDialogResponder(HWND dialog)
{
    char title[512] = "";
    GetWindowText(dialog, title, sizeof(title));
    DialogResponder responder;
    {
        std::lock_guard<std::mutex> lock(state().m);
        state().dialogs.push_back(title);
        responder = state().dialogResponder;
    }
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
        std::lock_guard<std::mutex> lock(state().m);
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
