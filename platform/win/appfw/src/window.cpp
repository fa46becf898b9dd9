// Window objects: the table from windows to objects, the one procedure of
// the framework's classes, subclassing and the framework's window classes.
#include "appfw/window.h"
#include "appfw/app.h"
#include "appfw/mdi.h"

#include <mutex>
#include <unordered_map>

namespace appfw {

struct WindowAccess {
    static void attach(Window* w, HWND hwnd);
    static void detach(Window* w);
    static void afterNcDestroy(Window* w) { w->postNcDestroy(); }
    static HWND create(Window* w, bool bind, const std::function<HWND()>& make);
};

namespace {

std::mutex g_tableMutex;
std::unordered_map<uint32_t, Window*>& table()
{
    static std::unordered_map<uint32_t, Window*> t;
    return t;
}

// The object whose window is being created on this thread: it is bound to
// the window at the window's first message, so that WM_NCCREATE and
// WM_CREATE already reach it.
thread_local Window* t_creating = nullptr;

Window* lookup(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = table().find(vtHandleId(hwnd));
    return it == table().end() ? nullptr : it->second;
}

bool isFrameworkClass(HINSTANCE instance, const char* className)
{
    if (!className)
        return false;
    WNDCLASS wc {};
    if (!GetClassInfo(instance, className, &wc))
        return false;
    return wc.lpfnWndProc == frameworkWindowProc;
}

// Registers a class whose windows the framework's procedure serves.
bool registerWithFrameworkProc(
    HINSTANCE instance, const char* name, UINT style, int extra, HBRUSH background, HICON icon)
{
    WNDCLASS wc {};
    wc.style = style;
    wc.lpfnWndProc = frameworkWindowProc;
    wc.cbWndExtra = extra;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

bool registerOne(HINSTANCE instance, const char* name, UINT style, int extra, HBRUSH background)
{
    WNDCLASS wc {};
    if (GetClassInfo(instance, name, &wc))
        return true;
    return registerWithFrameworkProc(instance, name, style, extra, background, nullptr);
}

HBRUSH sysBrush(int index)
{
    return reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(index + 1));
}

} // namespace

void WindowAccess::attach(Window* w, HWND hwnd)
{
    w->m_hwnd = hwnd;
    std::lock_guard<std::mutex> lock(g_tableMutex);
    table()[vtHandleId(hwnd)] = w;
}

void WindowAccess::detach(Window* w)
{
    if (w->m_hwnd) {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        auto it = table().find(vtHandleId(w->m_hwnd));
        if (it != table().end() && it->second == w)
            table().erase(it);
    }
    w->m_hwnd = nullptr;
    w->m_superProc = nullptr;
}

LRESULT frameworkWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w && t_creating) {
        w = t_creating;
        t_creating = nullptr;
        WindowAccess::attach(w, hwnd);
    }
    if (!w) {
        // A window of a framework class created without an object.
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    LRESULT r = 0;
    try {
        r = w->windowProc(msg, wParam, lParam);
    } catch (...) {
        r = 0;
    }
    if (msg == WM_NCDESTROY && lookup(hwnd) == w) {
        WindowAccess::detach(w);
        WindowAccess::afterNcDestroy(w);
    }
    return r;
}

Window::Window() = default;

Window::~Window()
{
    if (!m_hwnd)
        return;
    HWND hwnd = m_hwnd;
    WNDPROC super = m_superProc;
    WindowAccess::detach(this);
    if (IsWindow(hwnd)) {
        // The object goes first: the window must not call into it any more.
        if (super)
            SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        DestroyWindow(hwnd);
    }
}

Window* Window::fromHandle(HWND hwnd)
{
    return hwnd ? lookup(hwnd) : nullptr;
}

bool Window::preCreateWindow(CREATESTRUCT&)
{
    return true;
}

// Runs one window creation with the object (when `bind`) waiting for the
// window's first message.  A window destroyed during its creation must not
// take the object with it: on failure the caller still owns the object, and
// a failed creation that bound it already leaves it unbound again.
HWND WindowAccess::create(Window* w, bool bind, const std::function<HWND()>& make)
{
    const bool autoDel = w->m_autoDelete;
    w->m_autoDelete = false;
    Window* saved = t_creating;
    t_creating = bind ? w : nullptr;
    HWND hwnd = make();
    t_creating = saved;
    w->m_autoDelete = autoDel;
    if (!hwnd && w->m_hwnd)
        detach(w);
    return hwnd;
}

bool Window::createEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menuOrId, LPVOID param)
{
    if (m_hwnd)
        return false;
    Application* a = Application::instance();
    HINSTANCE instance = a ? a->instanceHandle() : nullptr;
    registerFrameworkClasses(instance);
    CREATESTRUCT cs {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = (className && *className) ? className : kWndClass;
    cs.lpszName = title;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menuOrId;
    cs.hInstance = instance;
    cs.lpCreateParams = param;
    if (!preCreateWindow(cs))
        return false;
    const bool ours = isFrameworkClass(cs.hInstance, cs.lpszClass);
    HWND hwnd = WindowAccess::create(this, ours, [&] {
        return CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
            cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    });
    if (!hwnd)
        return false;
    if (!ours)
        return subclassWindow(hwnd);
    return m_hwnd == hwnd;
}

bool Window::create(
    const char* className, const char* title, DWORD style, const RECT& rect, HWND parent, UINT id, LPVOID param)
{
    return createEx(0, className, title, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

bool Window::createWith(const std::function<HWND()>& make)
{
    if (m_hwnd || !make)
        return false;
    HWND hwnd = WindowAccess::create(this, true, make);
    return hwnd && m_hwnd == hwnd;
}

bool Window::subclassWindow(HWND hwnd)
{
    if (m_hwnd || !IsWindow(hwnd) || lookup(hwnd))
        return false;
    WindowAccess::attach(this, hwnd);
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    if (old != frameworkWindowProc) {
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frameworkWindowProc));
        m_superProc = old;
    }
    return true;
}

HWND Window::unsubclassWindow()
{
    HWND hwnd = m_hwnd;
    if (!hwnd)
        return nullptr;
    if (m_superProc)
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
    WindowAccess::detach(this);
    return hwnd;
}

bool Window::destroyWindow()
{
    if (!m_hwnd)
        return false;
    return DestroyWindow(m_hwnd) != FALSE;
}

namespace {

// The object of the control that an owner-draw message of `parent` is
// about, or null (menus, controls without an object, the parent itself).
Window* ownerDrawTarget(Window* parent, UINT msg, LPARAM lParam)
{
    if (!lParam)
        return nullptr;
    HWND control = nullptr;
    if (msg == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU)
            control = item->hwndItem;
    } else {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU)
            control = GetDlgItem(parent->hwnd(), static_cast<int>(item->CtlID));
    }
    if (!control || GetParent(control) != parent->hwnd())
        return nullptr;
    Window* w = Window::fromHandle(control);
    return w == parent ? nullptr : w;
}

} // namespace

LRESULT Window::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && onCommand(wParam, lParam))
        return 0;
    if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM)
        if (Window* control = ownerDrawTarget(this, msg, lParam)) {
            const bool done = msg == WM_DRAWITEM ? control->onDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam))
                                                 : control->onMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            if (done)
                return TRUE;
        }
    return defWindowProc(msg, wParam, lParam);
}

bool Window::onDrawItem(DRAWITEMSTRUCT*)
{
    return false;
}
bool Window::onMeasureItem(MEASUREITEMSTRUCT*)
{
    return false;
}

LRESULT Window::defWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_superProc)
        return CallWindowProc(m_superProc, m_hwnd, msg, wParam, lParam);
    return DefWindowProc(m_hwnd, msg, wParam, lParam);
}

bool Window::preTranslateMessage(MSG*)
{
    return false;
}
bool Window::onCommand(WPARAM, LPARAM)
{
    return false;
}

void Window::postNcDestroy()
{
    if (m_autoDelete)
        delete this;
}

LRESULT Window::sendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    return m_hwnd ? SendMessage(m_hwnd, msg, wParam, lParam) : 0;
}

bool Window::postMessage(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    return m_hwnd && PostMessage(m_hwnd, msg, wParam, lParam);
}

std::string Window::text() const
{
    if (!m_hwnd)
        return {};
    const int n = GetWindowTextLength(m_hwnd);
    if (n <= 0)
        return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    const int got = GetWindowText(m_hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(got > 0 ? got : 0));
    return s;
}

void Window::setText(const std::string& text)
{
    if (m_hwnd)
        SetWindowText(m_hwnd, text.c_str());
}

RECT Window::clientRect() const
{
    RECT rc {0, 0, 0, 0};
    if (m_hwnd)
        GetClientRect(m_hwnd, &rc);
    return rc;
}

RECT Window::windowRect() const
{
    RECT rc {0, 0, 0, 0};
    if (m_hwnd)
        GetWindowRect(m_hwnd, &rc);
    return rc;
}

bool Window::isVisible() const
{
    return m_hwnd && IsWindowVisible(m_hwnd);
}

void Window::show(int cmd)
{
    if (m_hwnd)
        ShowWindow(m_hwnd, cmd);
}

void Window::moveWindow(const RECT& rect, bool repaint)
{
    if (m_hwnd)
        MoveWindow(m_hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

HWND Window::parentHwnd() const
{
    return m_hwnd ? GetParent(m_hwnd) : nullptr;
}

int Window::dlgCtrlId() const
{
    return m_hwnd ? GetDlgCtrlID(m_hwnd) : 0;
}

bool registerFrameworkClasses(HINSTANCE instance)
{
    bool ok = registerOne(instance, kWndClass, CS_DBLCLKS, 0, nullptr);
    ok = registerOne(instance, kFrameClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, sysBrush(COLOR_WINDOW)) && ok;
    ok = registerOne(instance, kFrameOrViewClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, sysBrush(COLOR_WINDOW))
        && ok;
    ok = registerOne(instance, kControlBarClass, CS_DBLCLKS, 0, sysBrush(COLOR_BTNFACE)) && ok;
    ok = vtRegisterMdiClientClass() && ok;
    return ok;
}

bool registerFrameworkClass(
    HINSTANCE instance, const char* className, UINT classStyle, int extraBytes, HICON icon, HBRUSH background)
{
    if (!className || !*className)
        return false;
    WNDCLASS old {};
    if (GetClassInfo(instance, className, &old)) {
        if (!background)
            background = old.hbrBackground;
        if (!UnregisterClass(className, old.hInstance))
            return false;
    }
    return registerWithFrameworkProc(instance, className, classStyle, extraBytes, background, icon);
}

} // namespace appfw
