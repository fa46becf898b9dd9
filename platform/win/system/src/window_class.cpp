// Window classes: registration, lookup and the class words.
#include "wincore.h"
#include "vtbase/text.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vtsys::core {

namespace {

// Keeps one list of registered window classes and serves registration, lookup, removal and the
// class words from it. Both register calls end in registerLocked, which checks the request, hands
// out an atom and appends a shared record; lookups go through findLocked. One mutex guards the
// list and the atom counter, and the functions with Locked in their name expect the caller to hold
// it. The class word calls start from a window instead and follow its cls pointer to the record,
// so a change shows in all windows that share the class.
std::mutex g_classLock;
std::vector<std::shared_ptr<WndClass>> g_classes;
// Atoms run from 0xC000 to 0xFFFF; 0 stays free because it is the failure result of registration.
ATOM g_nextAtom = 0xC000;

// An atom is matched alone, whatever the instance. A name prefers the class of the given instance,
// then the first global one, then the first of that name from any instance. If instance 1 holds a
// local "Box" and instance 2 a later global "box", a lookup from instance 3 gets the second.
std::shared_ptr<WndClass> findLocked(LPCSTR name, HINSTANCE instance)
{
    // Null has to be caught first: IS_INTRESOURCE holds for it too, and it would be looked up as
    // atom 0.
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& c : g_classes)
            if (c->atom == atom)
                return c;
        return nullptr;
    }
    std::shared_ptr<WndClass> global, any;
    for (auto& c : g_classes) {
        if (!equalNoCase(c->name, name))
            continue;
        // Only an exact instance match ends the scan; weaker candidates are just remembered, since
        // an exact one may still follow.
        if (c->instance == instance)
            return c;
        if ((c->style & CS_GLOBALCLASS) && !global)
            global = c;
        if (!any)
            any = c;
    }
    return global ? global : any;
}

// The mutex is not recursive, so nothing in here may call findClass. Returns the new atom, or 0
// with the list and the counter untouched.
ATOM registerLocked(const WNDCLASSEX& wc)
{
    // The class name must be a real, non-empty string, not an atom. Each extra size may be 0 to
    // 40000 inclusive, which also keeps negative numbers away from the cast to size_t below.
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName || wc.cbWndExtra < 0
        || wc.cbClsExtra < 0 || wc.cbWndExtra > 40000 || wc.cbClsExtra > 40000)
        return 0;
    for (auto& c : g_classes) {
        if (!equalNoCase(c->name, wc.lpszClassName))
            continue;
        // One class of a name per instance, and one global class of a name.
        if (c->instance == wc.hInstance || ((c->style & CS_GLOBALCLASS) && (wc.style & CS_GLOBALCLASS)))
            return 0;
    }
    auto c = std::make_shared<WndClass>();
    c->name = wc.lpszClassName;
    c->atom = g_nextAtom++;
    // After 0xFFFF the 16-bit counter becomes 0 and is moved back to the start, so 0 is never
    // given out.
    if (g_nextAtom == 0)
        g_nextAtom = 0xC000;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->cbClsExtra = wc.cbClsExtra;
    c->cbWndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        // The text is copied, so the caller's buffer may go away after registration. menuNameRaw
        // must point at this copy, whose address holds because the list stores shared pointers and
        // never moves the record.
        c->menuName = wc.lpszMenuName;
        c->menuNameRaw = c->menuName.c_str();
    } else {
        // Null or an integer resource id is no string to copy; the bare pointer value is kept.
        c->menuNameRaw = wc.lpszMenuName;
    }
    c->classExtra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    g_classes.push_back(c);
    return c->atom;
}

} // namespace

// A null b equals nothing, not even an empty name.
bool equalNoCase(const std::string& a, const char* b)
{
    return b && vtbase::equalNoCase(a, b);
}

// An integer name becomes "#" and its decimal value, so atom 0xC000 gives "#49152". Null gives an
// empty key.
std::string nameKey(LPCSTR name)
{
    if (!name)
        return std::string();
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    return name;
}

// Takes the lock itself, so it must not be called with the lock held. The shared pointer keeps the
// record alive even if the class is unregistered meanwhile.
std::shared_ptr<WndClass> findClass(LPCSTR name, HINSTANCE instance)
{
    std::lock_guard<std::mutex> lock(g_classLock);
    return findLocked(name, instance);
}

} // namespace vtsys::core

using namespace vtsys::core;

VT_EXPORT ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    if (!wc)
        return 0;
    std::lock_guard<std::mutex> lock(g_classLock);
    return registerLocked(*wc);
}

VT_EXPORT ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc)
        return 0;
    // Widening to the extended form lets both calls share the same checks. hIconSm has no source
    // here and stays null from the zero initialisation.
    WNDCLASSEX ex {};
    ex.cbSize = sizeof(ex);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    std::lock_guard<std::mutex> lock(g_classLock);
    return registerLocked(ex);
}

VT_EXPORT BOOL UnregisterClass(LPCSTR className, HINSTANCE instance)
{
    std::lock_guard<std::mutex> lock(g_classLock);
    for (auto it = g_classes.begin(); it != g_classes.end(); ++it) {
        auto& c = *it;
        const bool match = IS_INTRESOURCE(className)
            ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
            : equalNoCase(c->name, className);
        // A class is in reach if it belongs to the instance, is global, or the caller passed a
        // null instance.
        if (!match || (c->instance != instance && !(c->style & CS_GLOBALCLASS) && instance))
            continue;
        if (c->windowCount > 0)
            return FALSE; // Win32 refuses while windows of the class exist
        // Drops only the list's reference. The iterator and c are unusable from here on, hence the
        // direct return.
        g_classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

VT_EXPORT BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, LPWNDCLASSEX wc)
{
    auto c = findClass(className, instance);
    if (!c || !wc)
        return FALSE;
    wc->cbSize = sizeof(WNDCLASSEX);
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->cbClsExtra;
    wc->cbWndExtra = c->cbWndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // The name pointers lead into the class record, not to copies made for the caller, so they
    // last no longer than the strings held there.
    wc->lpszMenuName = c->menuNameRaw;
    wc->lpszClassName = c->name.c_str();
    wc->hIconSm = c->iconSmall;
    // Success is the atom, not 1: test for nonzero instead of comparing with TRUE.
    return c->atom;
}

VT_EXPORT BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc)
{
    WNDCLASSEX ex {};
    const BOOL ok = GetClassInfoEx(instance, className, &ex);
    if (!ok || !wc)
        return FALSE;
    wc->style = ex.style;
    wc->lpfnWndProc = ex.lpfnWndProc;
    wc->cbClsExtra = ex.cbClsExtra;
    wc->cbWndExtra = ex.cbWndExtra;
    wc->hInstance = ex.hInstance;
    wc->hIcon = ex.hIcon;
    wc->hCursor = ex.hCursor;
    wc->hbrBackground = ex.hbrBackground;
    wc->lpszMenuName = ex.lpszMenuName;
    wc->lpszClassName = ex.lpszClassName;
    return ok;
}

VT_EXPORT int GetClassName(HWND hwnd, LPSTR buffer, int maxCount)
{
    auto w = findWindow(hwnd);
    if (!w || !buffer || maxCount <= 0)
        return 0;
    const std::string& name = w->cls->name;
    // One place is reserved for the terminator, and the result does not count it. "Button" with
    // maxCount 4 gives n = 3, the text "But" and a return of 3.
    const int n = std::min(static_cast<int>(name.size()), maxCount - 1);
    std::memcpy(buffer, name.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

namespace {

// Class extra bytes keep their offsets as given (no widened slot).
bool classExtraRange(const WndClass& c, int index, size_t size)
{
    // With 8 extra bytes, index 4 and size 4 fits (8 <= 8), but index 4 and size 8 does not (12 >
    // 8).
    return index >= 0 && static_cast<size_t>(index) + size <= c.classExtra.size();
}

// Named words are tried first; other indexes are offsets into the extra bytes. ok tells a stored 0
// from a refused index.
ULONG_PTR classValue(WndClass& c, int index, size_t size, bool& ok)
{
    ok = true;
    switch (index) {
    case GCL_MENUNAME:
        return reinterpret_cast<ULONG_PTR>(c.menuNameRaw);
    case GCL_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c.background);
    case GCL_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCL_HICON:
        return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCL_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCL_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c.cbWndExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c.cbClsExtra);
    case GCL_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE:
        return c.style;
    case GCW_ATOM:
        return c.atom;
    default:
        break;
    }
    if (!classExtraRange(c, index, size)) {
        ok = false;
        return 0;
    }
    // Starting from zero keeps the upper bytes clear when only 4 are copied.
    ULONG_PTR v = 0;
    std::memcpy(&v, c.classExtra.data() + index, size);
    return v;
}

ULONG_PTR setClassValue(WndClass& c, int index, ULONG_PTR value, size_t size)
{
    bool ok = false;
    // Fetches the result and checks the index in one go; the memcpy in the default branch relies
    // on this range check.
    const ULONG_PTR old = classValue(c, index, size, ok);
    if (!ok)
        return 0;
    switch (index) {
    case GCL_HBRBACKGROUND:
        c.background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCL_HCURSOR:
        c.cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCL_HICON:
        c.icon = reinterpret_cast<HICON>(value);
        break;
    case GCL_HICONSM:
        c.iconSmall = reinterpret_cast<HICON>(value);
        break;
    case GCL_HMODULE:
        // Instance and the CS_GLOBALCLASS style bit steer findLocked, so changing them also
        // changes which later lookups find this class.
        c.instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GCL_WNDPROC:
        c.proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        c.style = static_cast<UINT>(value);
        break;
    case GCL_MENUNAME:
        if (value && !IS_INTRESOURCE(reinterpret_cast<LPCSTR>(value))) {
            c.menuName = reinterpret_cast<LPCSTR>(value);
            c.menuNameRaw = c.menuName.c_str();
        } else {
            c.menuName.clear();
            c.menuNameRaw = reinterpret_cast<LPCSTR>(value);
        }
        break;
    case GCL_CBWNDEXTRA:
    case GCL_CBCLSEXTRA:
    case GCW_ATOM:
        return 0; // fixed at registration
    default:
        std::memcpy(c.classExtra.data() + index, &value, size);
        break;
    }
    return old;
}

} // namespace

VT_EXPORT DWORD GetClassLong(HWND hwnd, int index)
{
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    bool ok = false;
    return static_cast<DWORD>(classValue(*w->cls, index, 4, ok));
}

VT_EXPORT ULONG_PTR GetClassLongPtr(HWND hwnd, int index)
{
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    bool ok = false;
    return classValue(*w->cls, index, sizeof(ULONG_PTR), ok);
}

VT_EXPORT DWORD SetClassLong(HWND hwnd, int index, LONG value)
{
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    // Going through DWORD prevents sign extension: -1 becomes 0xFFFFFFFF, with no higher bits set.
    return static_cast<DWORD>(setClassValue(*w->cls, index, static_cast<ULONG_PTR>(static_cast<DWORD>(value)), 4));
}

VT_EXPORT ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    return setClassValue(*w->cls, index, static_cast<ULONG_PTR>(value), sizeof(ULONG_PTR));
}
