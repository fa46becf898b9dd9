// The clipboard: a store local to this process until the display backend
// bridges it to the desktop's clipboard.
//
// The rules are the Win32 ones callers rely on: a window opens the
// clipboard, empties it (becoming its owner) and sets data; the clipboard
// then owns the data and frees the memory handles when it is emptied again.
// A format set with a null handle is rendered on demand: the owner gets
// WM_RENDERFORMAT when a reader asks for it and answers with
// SetClipboardData.  Messages to windows are sent without holding the lock,
// because their handlers call back into the clipboard.
#include "tempfile_internal.h"
#include "vtsys/winbase.h"
#include "vtsys/winuser.h"

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace vtsys::sys;

namespace {

constexpr UINT kFirstRegistered = 0xC000;

struct Clipboard {
    std::recursive_mutex mutex;
    bool open = false;
    std::thread::id openThread;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    std::vector<std::pair<UINT, HANDLE>> data; // in the order set
    std::vector<std::string> registered;       // name of 0xC000 + i
    UINT rendering = 0;                        // format being rendered on demand

    bool openedHere() const { return open && openThread == std::this_thread::get_id(); }

    std::pair<UINT, HANDLE>* find(UINT format)
    {
        for (auto& entry : data)
            if (entry.first == format)
                return &entry;
        return nullptr;
    }
};

Clipboard& clipboard()
{
    static auto* c = new Clipboard;
    return *c;
}

// GDI objects and private formats are not global memory: the clipboard
// does not free them (their owners delete GDI objects).
bool isMemoryFormat(UINT format)
{
    switch (format) {
    case CF_BITMAP:
    case CF_PALETTE:
    case CF_ENHMETAFILE:
    case CF_DSPBITMAP:
    case CF_DSPENHMETAFILE:
    case CF_OWNERDISPLAY:
        return false;
    default:
        return !(format >= CF_PRIVATEFIRST && format <= CF_GDIOBJLAST);
    }
}

void release(UINT format, HANDLE h)
{
    if (h && isMemoryFormat(format))
        GlobalFree(h);
}

} // namespace

VT_EXPORT BOOL OpenClipboard(HWND hWndNewOwner)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (c.open && !c.openedHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.openThread = std::this_thread::get_id();
    c.openWindow = hWndNewOwner;
    return TRUE;
}

VT_EXPORT BOOL CloseClipboard(void)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.openedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    c.open = false;
    c.openWindow = nullptr;
    return TRUE;
}

VT_EXPORT BOOL EmptyClipboard(void)
{
    Clipboard& c = clipboard();
    HWND previous = nullptr;
    {
        std::lock_guard lock(c.mutex);
        if (!c.openedHere()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        previous = c.owner;
    }
    if (previous && IsWindow(previous))
        SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    std::lock_guard lock(c.mutex);
    for (auto& [format, h] : c.data)
        release(format, h);
    c.data.clear();
    c.owner = c.openWindow;
    return TRUE;
}

VT_EXPORT HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.openedHere() && c.rendering != uFormat) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (uFormat == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        if (auto* entry = c.find(uFormat)) {
            if (entry->second != hMem)
                release(uFormat, entry->second);
            entry->second = hMem;
        } else {
            c.data.emplace_back(uFormat, hMem);
        }
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return hMem;
}

VT_EXPORT HANDLE GetClipboardData(UINT uFormat)
{
    Clipboard& c = clipboard();
    HWND owner = nullptr;
    {
        std::lock_guard lock(c.mutex);
        if (!c.openedHere()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        auto* entry = c.find(uFormat);
        if (!entry) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (entry->second || !c.owner || c.rendering)
            return entry->second;
        owner = c.owner;
        c.rendering = uFormat;
    }
    if (IsWindow(owner))
        SendMessage(owner, WM_RENDERFORMAT, uFormat, 0);
    std::lock_guard lock(c.mutex);
    c.rendering = 0;
    auto* entry = c.find(uFormat);
    return entry ? entry->second : nullptr;
}

VT_EXPORT BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.find(format) ? TRUE : FALSE;
}

VT_EXPORT UINT RegisterClipboardFormat(LPCSTR lpszFormat)
{
    if (!lpszFormat || !*lpszFormat) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    for (size_t i = 0; i < c.registered.size(); ++i)
        if (equalsNoCase(c.registered[i], lpszFormat))
            return kFirstRegistered + static_cast<UINT>(i);
    if (c.registered.size() >= 0x4000) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    try {
        c.registered.emplace_back(lpszFormat);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return kFirstRegistered + static_cast<UINT>(c.registered.size() - 1);
}

VT_EXPORT int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (format < kFirstRegistered || format - kFirstRegistered >= c.registered.size() || !lpszFormatName ||
        cchMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string& name = c.registered[format - kFirstRegistered];
    const size_t n = name.size() < static_cast<size_t>(cchMaxCount) ? name.size() : static_cast<size_t>(cchMaxCount - 1);
    std::memcpy(lpszFormatName, name.data(), n);
    lpszFormatName[n] = '\0';
    return static_cast<int>(n);
}

VT_EXPORT UINT EnumClipboardFormats(UINT format)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.openedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    SetLastError(NO_ERROR);
    if (format == 0)
        return c.data.empty() ? 0 : c.data.front().first;
    for (size_t i = 0; i + 1 < c.data.size(); ++i)
        if (c.data[i].first == format)
            return c.data[i + 1].first;
    return 0;
}

VT_EXPORT int CountClipboardFormats(void)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return static_cast<int>(c.data.size());
}

VT_EXPORT HWND GetClipboardOwner(void)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.owner;
}

VT_EXPORT HWND GetOpenClipboardWindow(void)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.open ? c.openWindow : nullptr;
}
