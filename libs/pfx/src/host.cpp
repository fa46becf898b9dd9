// The host calls of the kit.
#include "kspfx/host.h"

#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtsys/commdlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

extern "C" int vtsysIsHeadless(void);

namespace pfx {

namespace {

// A count past any screen's windows is not believed.
constexpr int kMostWindows = 1 << 16;

} // namespace

// Sends a request and waits for the answer, so `argument` may point at the caller's locals.
// Without a live main window the answer is 0, which the callers below have to read as "nothing".
LRESULT Request(HWND mainWindow, UINT code, LPARAM argument)
{
    if (!mainWindow || !IsWindow(mainWindow))
        return 0;
    return SendMessage(mainWindow, MSG_APP_REQUEST, code, argument);
}

// Returns before the request is handled, so `argument` must not point at anything that ends with
// the caller's scope.
bool Post(HWND mainWindow, UINT code, LPARAM argument)
{
    if (!mainWindow || !IsWindow(mainWindow))
        return false;
    return PostMessage(mainWindow, MSG_APP_REQUEST, code, argument) != FALSE;
}

int ImageWindowCount(HWND mainWindow)
{
    // A negative answer counts as no windows.
    return static_cast<int>(std::clamp<LRESULT>(Request(mainWindow, REQ_LIST_IMAGES, 0), 0, kMostWindows));
}

// Asks with the fixed-size list first. When the answer says there are more windows than it holds,
// a second request carries arrays of the needed length; if that one is refused, the part that
// fitted the first list is returned.
std::vector<ImageWindow> ImageWindows(HWND mainWindow)
{
    std::vector<ImageWindow> out;
    auto list = std::make_unique<ImageListRequest>();
    const LRESULT answered = Request(mainWindow, REQ_LIST_IMAGES, list.get());
    const int n = static_cast<int>(std::clamp<LRESULT>(answered, 0, kMostWindows));
    if (n > IMAGE_LIST_CAPACITY) {
        std::vector<int32_t> images(static_cast<size_t>(n), -1);
        std::vector<HWND> windows(static_cast<size_t>(n), nullptr);
        ImageListExRequest more {images.data(), windows.data(), n};
        if (Request(mainWindow, REQ_LIST_IMAGES_EX, &more) > 0) {
            // capacity is read back as the number of entries filled in. The clamp keeps the loop
            // inside the two arrays whatever comes back.
            const int count = std::clamp(more.capacity, 0, n);
            out.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                out.push_back({images[static_cast<size_t>(i)], windows[static_cast<size_t>(i)]});
            return out;
        }
    }
    // The smallest of the answer, the list's own count and its capacity, so no entry beyond the
    // list is read.
    const int count = std::clamp(std::min(n, list->count), 0, IMAGE_LIST_CAPACITY);
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back({list->image[i], list->window[i]});
    return out;
}

std::vector<HWND> ImageWindowHandles(HWND mainWindow)
{
    std::vector<HWND> out;
    for (const ImageWindow& w : ImageWindows(mainWindow))
        out.push_back(w.window);
    return out;
}

HWND ActiveWindow(HWND mainWindow)
{
    const LRESULT w = Request(mainWindow, REQ_ACTIVE_WINDOW, 0);
    // The answer is an id, turned back into a handle; 0 or less means no active window.
    return w > 0 ? vtHandleFromId<HWND>(static_cast<uint32_t>(w)) : nullptr;
}

int32_t ActiveImage(HWND mainWindow)
{
    const LRESULT image = Request(mainWindow, REQ_ACTIVE_IMAGE, 0);
    // 0 is also what Request() gives without a main window, so it becomes -1, "no image", like a
    // negative answer.
    return image > 0 ? static_cast<int32_t>(image) : -1;
}

int32_t WindowImage(HWND mainWindow, HWND window)
{
    if (!window)
        return -1;
    const LRESULT image = Request(mainWindow, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window));
    return image > 0 ? static_cast<int32_t>(image) : -1;
}

std::string WindowTitle(HWND mainWindow, HWND window)
{
    // One byte more than the request is told of, and zeroed: the title stays terminated when the
    // text fills the buffer, and is empty when nothing answers.
    char name[REQ_TEXT_BUFFER_SIZE + 1] = {};
    WindowTextRequest request {window, name, REQ_TEXT_BUFFER_SIZE, 0};
    Request(mainWindow, REQ_WINDOW_TEXT, &request);
    name[REQ_TEXT_BUFFER_SIZE] = '\0';
    return name;
}

// Turns the program's zoom number into percent. A positive one enlarges, a negative one reduces: 3
// gives 300, -4 gives 25 and -3 gives 33, the fraction being dropped. 0 or no window gives 100.
int WindowZoomPercent(HWND mainWindow, HWND window)
{
    if (!window)
        return 100;
    const auto z = static_cast<int>(Request(mainWindow, REQ_WINDOW_ZOOM, reinterpret_cast<LPARAM>(window)));
    if (z > 0)
        return z * 100;
    if (z < 0)
        return -100 / z;
    return 100;
}

bool MacroRunning(HWND mainWindow)
{
    return Request(mainWindow, REQ_MACRO_RUNNING, 0) != 0;
}

// Does nothing when the window is being deactivated. Otherwise it is reported as the front window,
// and a slot that is not negative as the active one. The result tells whether it was an
// activation.
bool TakeFrontWhenActivated(HWND mainWindow, HWND window, WPARAM activation, int slot)
{
    if (LOWORD(activation) == WA_INACTIVE)
        return false;
    Request(mainWindow, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(window));
    if (slot >= 0)
        Request(mainWindow, REQ_SET_ACTIVE_SLOT, slot);
    return true;
}

bool TemplateRunning(HWND mainWindow)
{
    return Request(mainWindow, REQ_TEMPLATE_RUNNING, 0) != 0;
}

LRESULT Record(HWND mainWindow, std::string_view statement, int kind)
{
    if (!mainWindow || !IsWindow(mainWindow))
        return 0;
    // A string_view need not end in a terminator, which the receiver of c_str() relies on.
    const std::string text(statement);
    return SendMessage(mainWindow, MSG_MACRO_RECORD, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(text.c_str()));
}

// Shows a message box, or writes to stderr when there is no main window or a running macro would
// be held up by the box. The caller then gets an answer as if the user had declined.
int Message(HWND mainWindow, HWND owner, const std::string& caption, const std::string& text, UINT flags)
{
    const UINT buttons = flags & 0x0F;
    // A modal dialog the user works in on the screen (a manager that a
    // macro command opened for the user to choose in: the main window is
    // disabled under it) has its user even while the macro waits for it.
    const bool overUsersDialog = owner && owner != mainWindow && !vtsysIsHeadless() && IsWindowVisible(owner)
        && IsWindowEnabled(owner) && mainWindow && !IsWindowEnabled(mainWindow);
    if (!mainWindow || !IsWindow(mainWindow) || (MacroRunning(mainWindow) && !overUsersDialog)) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        // A yes/no box has no Cancel, so it answers IDNO, as does one with all three; every other
        // set, a plain OK included, answers IDCANCEL.
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDCANCEL;
    }
    return MessageBox(owner, text.c_str(), caption.c_str(), flags);
}

void SayOnOutput(HWND mainWindow, const std::string& text)
{
    if (vtsysIsHeadless() || !mainWindow || !IsWindow(mainWindow)) {
        std::fprintf(stderr, "Vistrel Prime: %s\n", text.c_str());
        return;
    }
    constexpr UINT kOutputTextCommand = 26230; // VtOutput: a text into the output window
    // Named so that the text lives until SendMessage returns; args holds only its address.
    const std::string line = text + "\r\n";
    MacroCommandArgs args {};
    args.argCount = 2;
    args.values[0] = reinterpret_cast<LONG_PTR>(line.c_str());
    args.values[1] = -1;
    SendMessage(mainWindow, MSG_MACRO_COMMAND, kOutputTextCommand, reinterpret_cast<LPARAM>(&args));
}

// Hands `code` back so that a command can report and return in one statement.
LONG SayRefusal(const char* command, LONG code, const std::string& why)
{
    std::fprintf(stderr, "Vistrel Prime: %s: %s (%ld)\n", command ? command : "macro command", why.c_str(),
        static_cast<long>(code));
    return code;
}

// Asks for a file to open or save, with `name` as the suggestion. The result is empty when the
// dialog is cancelled or fails.
std::string AskFile(HWND owner, bool save, const char* filter, const char* folder, const char* title, DWORD flags,
    const std::string& name, const char* extension)
{
    char file[MAX_PATH] = {};
    // A name too long for the buffer is cut, not overrun.
    std::snprintf(file, sizeof file, "%s", name.c_str());
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = extension;
    ofn.Flags = flags;
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn)))
        return {};
    file[sizeof file - 1] = '\0';
    return file;
}

// Finds an entry by name, or null if the module or the entry is missing. With `load` false only a
// module already in the process is searched. A library loaded here is not freed, so the pointer
// stays usable.
void* EntryOf(const char* module, const char* entry, bool load)
{
    HMODULE m = GetModuleHandle(module);
    if (!m && load)
        m = LoadLibrary(module);
    return m ? reinterpret_cast<void*>(GetProcAddress(m, entry)) : nullptr;
}

} // namespace pfx
