// The cross-process channel to the main window over the "KS_GALLERY" block,
// and the keyboard hook that forwards shortcut keys typed in tool windows.
//
// Locking: a sender takes the named mutex KS_GALLERY_LOCK_NAME for the whole
// exchange (create the block, fill it, send, read any answer, close).  The
// main window reads and answers inside that exchange, on behalf of the
// sender, so the receiving functions (ReceiveAppData, PassMacroToFrame,
// PassPluginMsgToFrame) take no lock of their own.  The mutex is recursive
// for its owner, so a main program that sends to itself, or a handler that
// sends again while serving a command, never blocks on itself.  Every wait
// on another process (the mutex and the send) is bounded.
#include "vtutil/sharedmem.h"

#include "vtproto/appmsg.h"
#include "settings_internal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using vtutil::detail::peerTimeout;

// Holds the channel lock for one exchange.
class ChannelLock {
public:
    ChannelLock()
    {
        m_mutex = CreateMutex(nullptr, FALSE, KS_GALLERY_LOCK_NAME);
        if (!m_mutex)
            return;
        const DWORD wait = WaitForSingleObject(m_mutex, peerTimeout());
        // An owner that died mid-exchange leaves the block to be rebuilt;
        // the lock itself is ours now.
        m_owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ChannelLock(const ChannelLock&) = delete;
    ChannelLock& operator=(const ChannelLock&) = delete;
    ~ChannelLock()
    {
        if (m_owned)
            ReleaseMutex(m_mutex);
        if (m_mutex)
            CloseHandle(m_mutex);
    }
    bool owned() const { return m_owned; }

private:
    HANDLE m_mutex = nullptr;
    bool m_owned = false;
};

// One exchange: a block of `blockSize` bytes holding `data` at offset 0,
// WM_COMMAND(commandId, dataSize) sent to the main window, then `answerSize`
// bytes read back from `answerOffset`.  0 when the lock, the block or the
// peer's answer could not be had in time.
LRESULT exchange(HWND mainWindow, UINT commandId, const void* data, DWORD dataSize, DWORD blockSize, void* answer,
    DWORD answerOffset, DWORD answerSize)
{
    if (!mainWindow || blockSize == 0)
        return 0;
    ChannelLock lock;
    if (!lock.owned())
        return 0;
    HANDLE block = CorAllocSharedMemory(KS_GALLERY_NAME, SHM_ZEROINIT, blockSize);
    if (!block)
        return 0;
    LRESULT result = 0;
    if (CorWriteSharedMemory(KS_GALLERY_NAME, block, data, 0, dataSize)) {
        if (vtutil::detail::sendBounded(mainWindow, WM_COMMAND, commandId, static_cast<LPARAM>(dataSize), &result)) {
            if (answer && answerSize)
                CorReadSharedMemory(KS_GALLERY_NAME, block, answer, answerOffset, answerSize);
        } else {
            result = 0; // the peer did not answer: nothing was handled
        }
    }
    CorFreeSharedMemory(KS_GALLERY_NAME, block);
    return result;
}

} // namespace

VT_EXPORT LRESULT SendDataToApp(HWND mainWindow, UINT commandId, const void* data, DWORD count)
{
    if (!data && count)
        return 0;
    return exchange(mainWindow, commandId, data, count, count, nullptr, 0, 0);
}

VT_EXPORT LRESULT AskAppChannel(
    HWND mainWindow, UINT commandId, LONG index, LPSTR answer, DWORD answerSize, DWORD answerOffset)
{
    if (answer && answerSize)
        answer[0] = '\0';
    const DWORD blockSize = std::max<DWORD>(sizeof index, answerOffset + std::max<DWORD>(answerSize, 1));
    LRESULT result = exchange(mainWindow, commandId, &index, sizeof index, blockSize, answer, answerOffset, answerSize);
    if (answer && answerSize)
        answer[answerSize - 1] = '\0';
    return result;
}

VT_EXPORT LRESULT MacroRecordLine(HWND mainWindow, LPCSTR statement)
{
    const char* text = statement ? statement : "";
    const DWORD length = static_cast<DWORD>(std::strlen(text));
    if (!mainWindow)
        return static_cast<LRESULT>(length);
    return SendDataToApp(mainWindow, CMD_MACRO_RECORD_LINE, text, length + 1);
}

VT_EXPORT int ReceiveAppData(void* destination, DWORD count)
{
    return CorReadSharedMemory(KS_GALLERY_NAME, nullptr, destination, 0, count);
}

VT_EXPORT LRESULT PassMacroToFrame(HWND mainWindow, DWORD count)
{
    constexpr DWORD kMaxStatement = 512;
    char statement[kMaxStatement + 1] = {};
    count = std::min(count, kMaxStatement);
    if (!CorReadSharedMemory(KS_GALLERY_NAME, nullptr, statement, 0, count))
        return 0;
    statement[kMaxStatement] = '\0';
    return SendMessage(mainWindow, MSG_MACRO_RECORD, MACRO_KIND_PLAIN, reinterpret_cast<LPARAM>(statement));
}

VT_EXPORT LRESULT PassPluginMsgToFrame(HWND mainWindow, int question, LPARAM /*unused*/)
{
    char text[REQ_TEXT_BUFFER_SIZE] = {};
    switch (question) {
    case 'Y':
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_MACRO_FILE, reinterpret_cast<LPARAM>(text));
        text[sizeof text - 1] = '\0';
        return CorWriteSharedMemory(KS_GALLERY_NAME, nullptr, text, 0, static_cast<DWORD>(std::strlen(text) + 1));
    case '[': {
        LONG index = 0;
        if (!CorReadSharedMemory(KS_GALLERY_NAME, nullptr, &index, 0, sizeof index))
            return 0;
        MacroNameRequest request {index, text};
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_MACRO_NAME, reinterpret_cast<LPARAM>(&request));
        text[sizeof text - 1] = '\0';
        return CorWriteSharedMemory(KS_GALLERY_NAME, nullptr, text, 8, static_cast<DWORD>(std::strlen(text) + 1));
    }
    default:
        return 0;
    }
}

// ---- Keyboard hook ---------------------------------------------------------

namespace {

struct HookState {
    std::mutex lock;
    HWND mainWindow = nullptr;
    HHOOK hook = nullptr;
};

HookState& hookState()
{
    static HookState state;
    return state;
}

bool forwardedKey(WPARAM key)
{
    return (key >= 48 && key <= 57)    // digits
        || (key >= 65 && key <= 90)    // letters
        || (key >= 97 && key <= 122)   // number pad 1-9, number pad operators, F1-F11
        || (key >= 112 && key <= 123); // F1-F12
}

} // namespace

VT_EXPORT HHOOK InstallKeyboardHook(HWND mainWindow)
{
    HookState& s = hookState();
    std::lock_guard guard(s.lock);
    // A second install replaces the first: two hooks would forward every key twice.
    if (s.hook)
        UnhookWindowsHookEx(s.hook);
    s.mainWindow = mainWindow;
    s.hook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHookProc, nullptr, GetCurrentThreadId());
    return s.hook;
}

VT_EXPORT BOOL UndoKeyboardHook(void)
{
    HookState& s = hookState();
    std::lock_guard guard(s.lock);
    if (!s.hook)
        return 0;
    const BOOL result = UnhookWindowsHookEx(s.hook);
    s.hook = nullptr;
    s.mainWindow = nullptr;
    return result;
}

VT_EXPORT LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    HookState& s = hookState();
    HWND mainWindow;
    HHOOK hook;
    {
        std::lock_guard guard(s.lock);
        mainWindow = s.mainWindow;
        hook = s.hook;
    }
    const DWORD flags = static_cast<DWORD>(lParam);
    const bool altDown = (flags & (1u << 29)) != 0;
    const bool released = (flags & (1u << 31)) != 0;
    // Only HC_ACTION: a key that is merely peeked at comes again when it is
    // removed and must not be forwarded twice.
    if (code == HC_ACTION && mainWindow && GetActiveWindow() != mainWindow && !altDown) {
        if (released) {
            if (wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && IsWindowEnabled(mainWindow))
                SetActiveWindow(mainWindow);
        } else if (forwardedKey(wParam)) {
            PostMessage(mainWindow, MSG_KEY_FORWARD, wParam, lParam);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
