// The clipboard: a store of this process, mirrored to the desktop's
// clipboard by a display backend for the formats both sides know.
//
// The rules are the Win32 ones callers rely on: a window opens the
// clipboard, empties it (becoming its owner) and sets data; the clipboard
// then owns the data and frees the memory handles when it is emptied again.
// A format set with a null handle is rendered on demand: the owner gets
// WM_RENDERFORMAT when a reader asks for it and answers with
// SetClipboardData.  Messages to windows are sent without holding the lock,
// because their handlers call back into the clipboard.
//
// The desktop: when a change made here is closed, the carried formats go
// to the desktop's clipboard, or without a display to the clipboard the
// session's headless processes share (clipboard_session.h).  Standard
// formats set for rendering on demand are rendered then: the desktop asks
// at any time, when this program may be busy.  When another program puts
// something there, the store takes it over at the next open or query: its
// formats are listed with null handles and fetched on first read, and what
// arrives is checked before a reader sees it (clipboard_internal.h).
//
// Registered formats whose data is a memory block travel by name; one set
// for rendering on demand stays in this process (its owner renders it when
// a reader here asks), as do GDI formats and CF_PRIVATEFIRST..LAST.
#include "backend.h"
#include "clipboard_internal.h"
#include "vtbase/dib.h"
#include "vtbase/text.h"
#include "tempfile_internal.h"
#include "vtsys/winbase.h"
#include "vtsys/wingdi.h"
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
    bool changed = false;                      // set or emptied since opened: publish at close
    bool foreign = false;                      // contents are another program's, fetched on demand
    uint64_t seenSerial = 0;                   // the desktop content taken over last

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

// A metafile picture owns the metafile it names: both go when the
// clipboard lets go of the picture.
void release(UINT format, HANDLE h)
{
    if (!h || !isMemoryFormat(format))
        return;
    if ((format == CF_METAFILEPICT || format == CF_DSPMETAFILEPICT) && GlobalSize(h) >= sizeof(METAFILEPICT)) {
        if (const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(h))) {
            if (picture->hMF)
                DeleteMetaFile(picture->hMF);
            GlobalUnlock(h);
        }
    }
    GlobalFree(h);
}

void releaseAll(Clipboard& c)
{
    for (auto& [format, h] : c.data)
        release(format, h);
    c.data.clear();
}

// The clipboard other programs see: the desktop's with a display, the
// session's shared one without (the backend decides).
vtsys::backend::Backend& desktop()
{
    return vtsys::backend::current();
}

HGLOBAL globalFromBytes(const std::vector<unsigned char>& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (!h)
        return nullptr;
    if (void* p = GlobalLock(h)) {
        if (!bytes.empty())
            std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(h);
        return h;
    }
    GlobalFree(h);
    return nullptr;
}

bool bytesOfGlobal(HANDLE h, std::vector<unsigned char>& out)
{
    const size_t n = GlobalSize(h);
    const void* p = n ? GlobalLock(h) : nullptr;
    if (!p)
        return false;
    try {
        out.assign(static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
    } catch (...) {
        GlobalUnlock(h);
        return false;
    }
    GlobalUnlock(h);
    return true;
}

// Takes over what another program put on the desktop, unless the store is
// open (its contents stay as they were for whoever opened it) or already
// holds that content.
void adoptDesktop(Clipboard& c)
{
    auto& b = desktop();
    const uint64_t serial = b.clipboardForeignSerial();
    HWND previous = nullptr;
    {
        std::lock_guard lock(c.mutex);
        if (serial == 0 || serial == c.seenSerial || c.open)
            return;
        previous = c.foreign ? nullptr : c.owner;
    }
    std::vector<UINT> formats;
    try {
        formats = b.clipboardFormats();
    } catch (...) {
        return;
    }
    if (previous && IsWindow(previous))
        SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    std::lock_guard lock(c.mutex);
    if (c.open)
        return;
    try {
        releaseAll(c);
        for (UINT f : formats)
            c.data.emplace_back(f, nullptr);
    } catch (...) {
        c.data.clear();
    }
    c.owner = nullptr;
    c.foreign = true;
    c.seenSerial = serial;
}

// The data of a format set with a null handle: fetched from the desktop
// for another program's contents, else rendered by the owner.
HANDLE materialize(Clipboard& c, UINT format)
{
    HWND owner = nullptr;
    bool foreign = false;
    {
        std::lock_guard lock(c.mutex);
        auto* entry = c.find(format);
        if (!entry) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (entry->second || c.rendering || (!c.foreign && !c.owner))
            return entry->second;
        foreign = c.foreign;
        owner = c.owner;
        c.rendering = format;
    }
    HGLOBAL fetched = nullptr;
    if (foreign) {
        try {
            std::vector<unsigned char> bytes;
            if (desktop().clipboardFetch(format, bytes)
                && vtsys::clipboard::receivedBlockIsSound(format, bytes.data(), bytes.size()))
                fetched = globalFromBytes(bytes);
        } catch (...) {
            fetched = nullptr; // out of memory: the format reads as empty
        }
    } else if (IsWindow(owner)) {
        SendMessage(owner, WM_RENDERFORMAT, format, 0);
    }
    std::lock_guard lock(c.mutex);
    c.rendering = 0;
    auto* entry = c.find(format);
    if (fetched) {
        if (entry && !entry->second)
            entry->second = fetched;
        else
            GlobalFree(fetched);
    }
    return entry ? entry->second : nullptr;
}

// Puts the contents on the desktop, after rendering what the desktop can
// carry and is still to be rendered.
void publish(Clipboard& c)
{
    auto& b = desktop();
    std::vector<UINT> pending;
    {
        std::lock_guard lock(c.mutex);
        for (const auto& [format, h] : c.data)
            if (!h && format < kFirstRegistered && b.clipboardCarries(format))
                pending.push_back(format);
    }
    for (UINT format : pending)
        materialize(c, format);
    std::vector<vtsys::backend::Backend::ClipboardItem> items;
    {
        std::lock_guard lock(c.mutex);
        try {
            for (const auto& [format, h] : c.data) {
                if (!h || !b.clipboardCarries(format))
                    continue;
                vtsys::backend::Backend::ClipboardItem item;
                item.format = format;
                if (bytesOfGlobal(h, item.bytes))
                    items.push_back(std::move(item));
            }
        } catch (...) {
            return; // the desktop keeps what it had
        }
        c.foreign = false;
    }
    try {
        b.clipboardPublish(items);
    } catch (...) {
        // Out of memory: the desktop keeps what it had, this process its own.
    }
}

} // namespace

VT_EXPORT BOOL OpenClipboard(HWND hWndNewOwner)
{
    Clipboard& c = clipboard();
    adoptDesktop(c);
    std::lock_guard lock(c.mutex);
    if (c.open && !c.openedHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!c.open)
        c.changed = false;
    c.open = true;
    c.openThread = std::this_thread::get_id();
    c.openWindow = hWndNewOwner;
    return TRUE;
}

VT_EXPORT BOOL CloseClipboard(void)
{
    Clipboard& c = clipboard();
    bool changed = false;
    {
        std::lock_guard lock(c.mutex);
        if (!c.openedHere()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        changed = c.changed;
        c.changed = false;
        c.open = false;
        c.openWindow = nullptr;
    }
    if (changed)
        publish(c);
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
        previous = c.foreign ? nullptr : c.owner;
    }
    if (previous && IsWindow(previous))
        SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    std::lock_guard lock(c.mutex);
    releaseAll(c);
    c.owner = c.openWindow;
    c.foreign = false;
    c.changed = true;
    return TRUE;
}

VT_EXPORT HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    const bool rendering = c.rendering == uFormat && uFormat != 0;
    if (!c.openedHere() && !rendering) {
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
    if (!rendering)
        c.changed = true;
    return hMem;
}

VT_EXPORT HANDLE GetClipboardData(UINT uFormat)
{
    Clipboard& c = clipboard();
    {
        std::lock_guard lock(c.mutex);
        if (!c.openedHere()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
    }
    return materialize(c, uFormat);
}

VT_EXPORT BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = clipboard();
    adoptDesktop(c);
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
        if (vtbase::equalNoCase(c.registered[i], lpszFormat))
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
    // Another program's content offers only the names known here when it
    // was taken over: it is listed again with this one.
    if (c.foreign)
        c.seenSerial = 0;
    return kFirstRegistered + static_cast<UINT>(c.registered.size() - 1);
}

VT_EXPORT int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (format < kFirstRegistered || format - kFirstRegistered >= c.registered.size() || !lpszFormatName
        || cchMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string& name = c.registered[format - kFirstRegistered];
    const size_t n
        = name.size() < static_cast<size_t>(cchMaxCount) ? name.size() : static_cast<size_t>(cchMaxCount - 1);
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
    adoptDesktop(c);
    std::lock_guard lock(c.mutex);
    return static_cast<int>(c.data.size());
}

VT_EXPORT HWND GetClipboardOwner(void)
{
    Clipboard& c = clipboard();
    adoptDesktop(c);
    std::lock_guard lock(c.mutex);
    return c.owner;
}

VT_EXPORT HWND GetOpenClipboardWindow(void)
{
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.open ? c.openWindow : nullptr;
}

namespace vtsys::clipboard {

UINT findRegisteredFormat(std::string_view name)
{
    Clipboard& c = ::clipboard();
    std::lock_guard lock(c.mutex);
    for (size_t i = 0; i < c.registered.size(); ++i)
        if (vtbase::equalNoCase(c.registered[i], name))
            return kFirstRegistered + static_cast<UINT>(i);
    return 0;
}

std::string registeredFormatName(UINT format)
{
    Clipboard& c = ::clipboard();
    std::lock_guard lock(c.mutex);
    if (format < kFirstRegistered || format - kFirstRegistered >= c.registered.size())
        return {};
    try {
        return c.registered[format - kFirstRegistered];
    } catch (...) {
        return {};
    }
}

bool receivedBlockIsSound(UINT format, const unsigned char* data, size_t size)
{
    switch (format) {
    case CF_TEXT:
    case CF_OEMTEXT:
        return size > 0 && std::memchr(data, 0, size) != nullptr;
    case CF_UNICODETEXT:
        for (size_t i = 0; i + 1 < size; i += 2)
            if (!data[i] && !data[i + 1])
                return true;
        return false;
    case CF_DIB:
        return vtbase::checkPackedDib(data, size, 65535, nullptr);
    default:
        return true;
    }
}

} // namespace vtsys::clipboard
