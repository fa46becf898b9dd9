// Frame windows: creation with a view, layout of control bars, command
// routing, titles, closing, and the MDI frame and child frames.
#include "appfw/app.h"
#include "appfw/bars.h"
#include "appfw/doc.h"
#include "appfw/frame.h"

#include <algorithm>

namespace appfw {

namespace {

HINSTANCE appInstance()
{
    Application* a = Application::instance();
    return a ? a->instanceHandle() : nullptr;
}

// The first '\n'-separated part of a string resource, or empty.
std::string resourceTitle(UINT id)
{
    if (!id)
        return {};
    char buf[512] = {};
    if (LoadString(appInstance(), id, buf, sizeof buf) <= 0)
        return {};
    std::string s(buf);
    const auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

// Asks the MDI client a child sits in (if any) to act on the child.
void tellMdiClient(HWND client, UINT msg, HWND child)
{
    if (client)
        SendMessage(client, msg, reinterpret_cast<WPARAM>(child), 0);
}

} // namespace

// ---- FrameWnd -------------------------------------------------------------

FrameWnd::FrameWnd() = default;

FrameWnd::~FrameWnd()
{
    for (ControlBar* bar : m_bars)
        if (bar)
            bar->m_frame = nullptr;
}

bool FrameWnd::createFrame(
    const std::string& title, DWORD style, const RECT* rect, HWND parent, HMENU menu, CreateContext* context)
{
    m_title = title;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    if (rect) {
        x = rect->left;
        y = rect->top;
        cx = rect->right - rect->left;
        cy = rect->bottom - rect->top;
    }
    if (!createEx(0, kFrameClass, title.c_str(), style, x, y, cx, cy, parent, menu, context))
        return false;
    onUpdateFrameTitle(true);
    return true;
}

bool FrameWnd::loadFrame(UINT resourceId, DWORD style, Window* parent, CreateContext* context)
{
    std::string title = resourceTitle(resourceId);
    if (title.empty() && Application::instance())
        title = Application::instance()->appName();
    return createFrame(title, style, nullptr, parent ? parent->hwnd() : nullptr, nullptr, context);
}

void FrameWnd::onUpdateFrameTitle(bool addToTitle)
{
    if (!m_hwnd)
        return;
    const DWORD style = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
    std::string text = m_title;
    Document* doc = activeDocument();
    if (addToTitle && (style & FWS_ADDTOTITLE) && doc && !doc->title().empty()) {
        if (m_title.empty())
            text = doc->title();
        else if (style & FWS_PREFIXTITLE)
            text = doc->title() + " - " + m_title;
        else
            text = m_title + " - " + doc->title();
    }
    if (text != this->text())
        setText(text);
}

void FrameWnd::addControlBar(ControlBar* bar)
{
    if (!bar || std::find(m_bars.begin(), m_bars.end(), bar) != m_bars.end())
        return;
    m_bars.push_back(bar);
    bar->m_frame = this;
}

void FrameWnd::removeControlBar(ControlBar* bar)
{
    auto it = std::find(m_bars.begin(), m_bars.end(), bar);
    if (it == m_bars.end())
        return;
    m_bars.erase(it);
    if (bar->m_frame == this)
        bar->m_frame = nullptr;
}

ControlBar* FrameWnd::controlBar(UINT id) const
{
    for (ControlBar* bar : m_bars)
        if (bar->barId() == id)
            return bar;
    return nullptr;
}

StatusBar* FrameWnd::statusBar() const
{
    for (ControlBar* bar : m_bars)
        if (auto* sb = dynamic_cast<StatusBar*>(bar))
            return sb;
    return nullptr;
}

void FrameWnd::showControlBar(ControlBar* bar, bool show, bool delay)
{
    if (!bar || !bar->hwnd())
        return;
    ShowWindow(bar->hwnd(), show ? SW_SHOWNA : SW_HIDE);
    if (!delay)
        recalcLayout();
}

bool FrameWnd::onBarCheck(UINT barId)
{
    ControlBar* bar = controlBar(barId);
    if (!bar)
        return false;
    showControlBar(bar, !bar->isVisible(), false);
    return true;
}

void FrameWnd::dockControlBar(ControlBar* bar, DWORD side)
{
    if (!bar)
        return;
    addControlBar(bar);
    if (side & CBRS_ALIGN_ANY) {
        // The first side the bar accepts among those asked for.
        for (DWORD s : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
            if ((side & s) && (!bar->dockableSides() || (bar->dockableSides() & s))) {
                bar->setDockSide(s);
                break;
            }
    }
    bar->setFloating(false);
    recalcLayout();
}

void FrameWnd::recalcLayout(bool)
{
    if (!m_hwnd || m_inLayout)
        return;
    m_inLayout = true;
    RECT rc = clientRect();
    // Status bars take the outermost bottom row, then the other bars in the
    // order they were added.
    std::vector<ControlBar*> order;
    for (ControlBar* bar : m_bars)
        if (dynamic_cast<StatusBar*>(bar))
            order.push_back(bar);
    for (ControlBar* bar : m_bars)
        if (!dynamic_cast<StatusBar*>(bar))
            order.push_back(bar);
    for (ControlBar* bar : order) {
        if (!bar->hwnd() || !IsWindow(bar->hwnd()) || bar->isFloating()
            || !(GetWindowLong(bar->hwnd(), GWL_STYLE) & WS_VISIBLE))
            continue;
        const DWORD side = bar->dockSide();
        if (bar->isHorizontal()) {
            const int len = std::max<int>(rc.right - rc.left, 0);
            const int t = std::min<int>(bar->calcFixedThickness(true, len), std::max<int>(rc.bottom - rc.top, 0));
            if (side & CBRS_ALIGN_BOTTOM) {
                MoveWindow(bar->hwnd(), rc.left, rc.bottom - t, len, t, TRUE);
                rc.bottom -= t;
            } else {
                MoveWindow(bar->hwnd(), rc.left, rc.top, len, t, TRUE);
                rc.top += t;
            }
        } else {
            const int len = std::max<int>(rc.bottom - rc.top, 0);
            const int t = std::min<int>(bar->calcFixedThickness(false, len), std::max<int>(rc.right - rc.left, 0));
            if (side & CBRS_ALIGN_RIGHT) {
                MoveWindow(bar->hwnd(), rc.right - t, rc.top, t, len, TRUE);
                rc.right -= t;
            } else {
                MoveWindow(bar->hwnd(), rc.left, rc.top, t, len, TRUE);
                rc.left += t;
            }
        }
    }
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    m_clientArea = rc;
    if (HWND client = layoutClientWindow())
        MoveWindow(client, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    m_inLayout = false;
}

HWND FrameWnd::layoutClientWindow() const
{
    return m_hwnd ? GetDlgItem(m_hwnd, AFX_IDW_PANE_FIRST) : nullptr;
}

void FrameWnd::setMessageText(const std::string& text)
{
    if (StatusBar* sb = statusBar())
        sb->setPaneText(0, text);
}

View* FrameWnd::activeView() const
{
    return m_activeView;
}

Document* FrameWnd::activeDocument() const
{
    View* v = activeView();
    return v ? v->document() : nullptr;
}

void FrameWnd::setActiveView(View* view, bool notify)
{
    View* old = m_activeView;
    if (old == view)
        return;
    m_activeView = view;
    if (!notify)
        return;
    if (old)
        old->onActivateView(false, view, old);
    if (view)
        view->onActivateView(true, view, old);
}

void FrameWnd::initialUpdateFrame(Document*, bool makeVisible)
{
    if (!m_hwnd)
        return;
    // Views first learn their document, then the frame shows.
    std::vector<View*> views;
    for (HWND w = GetWindow(m_hwnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (auto* v = dynamic_cast<View*>(Window::fromHandle(w)))
            views.push_back(v);
    if (!m_activeView && !views.empty())
        m_activeView = views.front();
    HWND self = m_hwnd;
    for (View* v : views)
        if (Window::fromHandle(v->hwnd()) == v)
            v->onInitialUpdate();
    if (!IsWindow(self))
        return;
    if (makeVisible) {
        activateFrame();
        if (m_activeView && m_activeView->hwnd())
            m_activeView->onActivateView(true, m_activeView, nullptr);
    }
    onUpdateFrameTitle(true);
}

void FrameWnd::activateFrame(int cmdShow)
{
    if (!m_hwnd)
        return;
    if (cmdShow == -1)
        cmdShow = IsWindowVisible(m_hwnd) ? SW_SHOWNA : SW_SHOW;
    ShowWindow(m_hwnd, cmdShow);
    BringWindowToTop(m_hwnd);
}

void FrameWnd::destroyFrame()
{
    destroyWindow();
}

bool FrameWnd::translateAccelerator(const MSG* msg) const
{
    if (!msg || !m_hwnd || m_accelerators.empty())
        return false;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return false;
    BYTE mods = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        mods |= FCONTROL;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        mods |= FSHIFT;
    if (GetKeyState(VK_MENU) & 0x8000)
        mods |= FALT;
    for (const Accelerator& a : m_accelerators) {
        if (a.key != static_cast<WORD>(msg->wParam))
            continue;
        if ((a.flags & (FCONTROL | FSHIFT | FALT)) != mods)
            continue;
        SendMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return true;
    }
    return false;
}

bool FrameWnd::preTranslateMessage(MSG* msg)
{
    return translateAccelerator(msg);
}

CreateContext* FrameWnd::contextFromCreate(const CREATESTRUCT& cs) const
{
    return static_cast<CreateContext*>(cs.lpCreateParams);
}

bool FrameWnd::onCreateClient(const CREATESTRUCT&, CreateContext* context)
{
    if (!context || !context->newView)
        return true;
    View* v = createView(context);
    if (!v)
        return false;
    if (!m_activeView)
        m_activeView = v;
    return true;
}

View* FrameWnd::createView(CreateContext* context, UINT id)
{
    if (!context || !context->newView)
        return nullptr;
    View* v = context->newView();
    if (!v)
        return nullptr;
    v->setAutoDelete(false);
    const RECT rc {0, 0, 0, 0};
    if (!v->create(kFrameOrViewClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, rc, m_hwnd, id, context)) {
        delete v;
        return nullptr;
    }
    v->setAutoDelete(true);
    return v;
}

bool FrameWnd::routeToView(WPARAM wParam, LPARAM lParam)
{
    View* v = activeView();
    if (!v)
        return false;
    if (v->onCommand(wParam, lParam))
        return true;
    Document* doc = v->document();
    if (!doc)
        return false;
    const UINT id = LOWORD(wParam);
    if (doc->onCommand(id))
        return true;
    if (id == ID_FILE_CLOSE) {
        if (doc->saveModified())
            doc->onCloseDocument();
        return true;
    }
    if (id == ID_FILE_SAVE) {
        doc->doSave(doc->pathName());
        return true;
    }
    return false;
}

bool FrameWnd::frameCommand(UINT id)
{
    switch (id) {
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_TOOLBAR:
        return onBarCheck(id);
    case ID_APP_EXIT:
        if (Application* a = Application::instance(); a && a->mainWindow() && a->mainWindow()->hwnd()) {
            PostMessage(a->mainWindow()->hwnd(), WM_CLOSE, 0, 0);
            return true;
        }
        return false;
    case ID_FILE_NEW:
        if (Application* a = Application::instance(); a && !a->docTemplates().empty()) {
            a->openDocumentFile(nullptr);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool FrameWnd::onCommand(WPARAM wParam, LPARAM lParam)
{
    if (routeToView(wParam, lParam))
        return true;
    return frameCommand(LOWORD(wParam));
}

void FrameWnd::onClose()
{
    Document* doc = activeDocument();
    if (doc && !doc->canCloseFrame(this))
        return;
    Application* a = Application::instance();
    if (a && a->mainWindow() == this) {
        if (!a->saveAllModified())
            return;
        a->closeAllDocuments(false);
        if (!m_hwnd)
            return;
        destroyFrame();
        return;
    }
    if (doc && doc->autoDelete()) {
        // Closing the last frame of a document closes the document.
        bool other = false;
        for (View* v : doc->views())
            if (v->parentFrame() != this)
                other = true;
        if (!other) {
            doc->onCloseDocument();
            return;
        }
    }
    destroyFrame();
}

LRESULT FrameWnd::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        const LRESULT r = defWindowProc(msg, wParam, lParam);
        if (r == -1)
            return -1;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && !onCreateClient(*cs, contextFromCreate(*cs)))
            return -1;
        return r;
    }
    case WM_SIZE: {
        const LRESULT r = defWindowProc(msg, wParam, lParam);
        if (wParam != SIZE_MINIMIZED)
            recalcLayout();
        return r;
    }
    case WM_COMMAND:
        if (onCommand(wParam, lParam))
            return 0;
        return defWindowProc(msg, wParam, lParam);
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_SETFOCUS:
        if (m_activeView && m_activeView->hwnd() && IsWindow(m_activeView->hwnd())) {
            SetFocus(m_activeView->hwnd());
            return 0;
        }
        return defWindowProc(msg, wParam, lParam);
    case WM_NCDESTROY: {
        const LRESULT r = defWindowProc(msg, wParam, lParam);
        Application* a = Application::instance();
        if (a && a->mainWindow() == this) {
            // The main window gone ends the message loop.
            a->setMainWindow(nullptr);
            PostQuitMessage(0);
        }
        return r;
    }
    default:
        return defWindowProc(msg, wParam, lParam);
    }
}

void FrameWnd::postNcDestroy()
{
    m_activeView = nullptr;
    Window::postNcDestroy();
}

// ---- MdiFrameWnd -----------------------------------------------------------

MdiFrameWnd::MdiFrameWnd() = default;

bool MdiFrameWnd::onCreateClient(const CREATESTRUCT&, CreateContext*)
{
    vtRegisterMdiClientClass();
    CLIENTCREATESTRUCT ccs {};
    ccs.hWindowMenu = m_windowMenu;
    ccs.idFirstChild = AFX_IDW_MDI_FIRST_CHILD;
    m_mdiClient = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, m_hwnd,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)), appInstance(), &ccs);
    return m_mdiClient != nullptr;
}

LRESULT MdiFrameWnd::defWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_superProc)
        return CallWindowProc(m_superProc, m_hwnd, msg, wParam, lParam);
    return DefFrameProc(m_hwnd, m_mdiClient, msg, wParam, lParam);
}

HWND MdiFrameWnd::mdiGetActiveHwnd(bool* maximized) const
{
    if (!m_mdiClient)
        return nullptr;
    BOOL max = FALSE;
    HWND h = reinterpret_cast<HWND>(SendMessage(m_mdiClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max)));
    if (maximized)
        *maximized = max != FALSE;
    return h;
}

MdiChildWnd* MdiFrameWnd::mdiGetActive(bool* maximized) const
{
    return dynamic_cast<MdiChildWnd*>(Window::fromHandle(mdiGetActiveHwnd(maximized)));
}

void MdiFrameWnd::mdiActivate(HWND child)
{
    if (m_mdiClient)
        SendMessage(m_mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}

void MdiFrameWnd::mdiNext(bool previous)
{
    if (m_mdiClient)
        SendMessage(m_mdiClient, WM_MDINEXT, 0, previous ? 1 : 0);
}

void MdiFrameWnd::mdiTile(UINT how)
{
    if (m_mdiClient)
        SendMessage(m_mdiClient, WM_MDITILE, how, 0);
}

void MdiFrameWnd::mdiCascade()
{
    if (m_mdiClient)
        SendMessage(m_mdiClient, WM_MDICASCADE, 0, 0);
}

void MdiFrameWnd::mdiIconArrange()
{
    if (m_mdiClient)
        SendMessage(m_mdiClient, WM_MDIICONARRANGE, 0, 0);
}

void MdiFrameWnd::mdiMaximize(HWND child)
{
    if (m_mdiClient)
        SendMessage(m_mdiClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
}

void MdiFrameWnd::mdiRestore(HWND child)
{
    if (m_mdiClient)
        SendMessage(m_mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
}

HMENU MdiFrameWnd::mdiSetMenu(HMENU frameMenu, HMENU windowMenu)
{
    if (windowMenu)
        m_windowMenu = windowMenu;
    if (!m_mdiClient) {
        HMENU old = m_hwnd ? GetMenu(m_hwnd) : nullptr;
        if (frameMenu && m_hwnd)
            SetMenu(m_hwnd, frameMenu);
        return old;
    }
    return reinterpret_cast<HMENU>(SendMessage(
        m_mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frameMenu), reinterpret_cast<LPARAM>(windowMenu)));
}

View* MdiFrameWnd::activeView() const
{
    MdiChildWnd* child = mdiGetActive();
    return child ? child->activeView() : nullptr;
}

Document* MdiFrameWnd::activeDocument() const
{
    bool maximized = false;
    MdiChildWnd* child = mdiGetActive(&maximized);
    return child ? child->activeDocument() : nullptr;
}

FrameWnd* MdiFrameWnd::activeFrame()
{
    MdiChildWnd* child = mdiGetActive();
    return child ? static_cast<FrameWnd*>(child) : this;
}

bool MdiFrameWnd::preTranslateMessage(MSG* msg)
{
    if (m_mdiClient && TranslateMDISysAccel(m_mdiClient, msg))
        return true;
    return FrameWnd::preTranslateMessage(msg);
}

bool MdiFrameWnd::onCommand(WPARAM wParam, LPARAM lParam)
{
    if (MdiChildWnd* child = mdiGetActive(); child && child->onCommand(wParam, lParam))
        return true;
    switch (LOWORD(wParam)) {
    case ID_WINDOW_CASCADE:
        mdiCascade();
        return true;
    case ID_WINDOW_TILE_HORZ:
        mdiTile(MDITILE_HORIZONTAL);
        return true;
    case ID_WINDOW_TILE_VERT:
        mdiTile(MDITILE_VERTICAL);
        return true;
    case ID_WINDOW_ARRANGE:
        mdiIconArrange();
        return true;
    default:
        break;
    }
    return frameCommand(LOWORD(wParam));
}

LRESULT MdiFrameWnd::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETFOCUS)
        return defWindowProc(msg, wParam, lParam);
    return FrameWnd::windowProc(msg, wParam, lParam);
}

// ---- MdiChildWnd -----------------------------------------------------------

MdiChildWnd::MdiChildWnd() = default;

bool MdiChildWnd::loadFrame(UINT resourceId, DWORD style, Window* parent, CreateContext* context)
{
    auto* frame = dynamic_cast<MdiFrameWnd*>(parent);
    if (!frame && Application::instance())
        frame = dynamic_cast<MdiFrameWnd*>(Application::instance()->mainWindow());
    if (!frame)
        return false;
    return createChild(resourceTitle(resourceId), style, nullptr, frame, context);
}

bool MdiChildWnd::createChild(
    const std::string& title, DWORD style, const RECT* rect, MdiFrameWnd* parent, CreateContext* context)
{
    if (!parent || !parent->mdiClient())
        return false;
    registerFrameworkClasses(appInstance());
    m_title = title;
    MDICREATESTRUCT mcs {};
    mcs.szClass = kFrameOrViewClass;
    mcs.szTitle = title.c_str();
    mcs.hOwner = appInstance();
    mcs.x = rect ? rect->left : CW_USEDEFAULT;
    mcs.y = rect ? rect->top : CW_USEDEFAULT;
    mcs.cx = rect ? rect->right - rect->left : CW_USEDEFAULT;
    mcs.cy = rect ? rect->bottom - rect->top : CW_USEDEFAULT;
    // The frame shows when its view is ready (activateFrame).
    mcs.style = style & ~WS_VISIBLE;
    mcs.lParam = reinterpret_cast<LPARAM>(context);
    HWND client = parent->mdiClient();
    return createWith(
        [&]() { return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))); });
}

CreateContext* MdiChildWnd::contextFromCreate(const CREATESTRUCT& cs) const
{
    auto* mcs = static_cast<const MDICREATESTRUCT*>(cs.lpCreateParams);
    return mcs ? reinterpret_cast<CreateContext*>(mcs->lParam) : nullptr;
}

MdiFrameWnd* MdiChildWnd::mdiFrame() const
{
    HWND client = parentHwnd();
    return client ? dynamic_cast<MdiFrameWnd*>(Window::fromHandle(GetParent(client))) : nullptr;
}

void MdiChildWnd::mdiDestroy()
{
    tellMdiClient(parentHwnd(), WM_MDIDESTROY, m_hwnd);
}

void MdiChildWnd::mdiActivate()
{
    tellMdiClient(parentHwnd(), WM_MDIACTIVATE, m_hwnd);
}

void MdiChildWnd::mdiMaximize()
{
    tellMdiClient(parentHwnd(), WM_MDIMAXIMIZE, m_hwnd);
}

void MdiChildWnd::mdiRestore()
{
    tellMdiClient(parentHwnd(), WM_MDIRESTORE, m_hwnd);
}

void MdiChildWnd::activateFrame(int cmdShow)
{
    if (!m_hwnd)
        return;
    if (!IsWindowVisible(m_hwnd))
        ShowWindow(m_hwnd, cmdShow == -1 ? SW_SHOWNA : cmdShow);
    mdiActivate();
}

void MdiChildWnd::destroyFrame()
{
    if (parentHwnd())
        mdiDestroy();
    else
        destroyWindow();
}

View* MdiChildWnd::activeView() const
{
    if (m_activeView)
        return m_activeView;
    if (!m_hwnd)
        return nullptr;
    return dynamic_cast<View*>(Window::fromHandle(GetDlgItem(m_hwnd, AFX_IDW_PANE_FIRST)));
}

Document* MdiChildWnd::activeDocument() const
{
    View* v = activeView();
    return v ? v->document() : nullptr;
}

void MdiChildWnd::onUpdateFrameTitle(bool addToTitle)
{
    if (!m_hwnd)
        return;
    const DWORD style = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
    Document* doc = activeDocument();
    std::string text = m_title;
    if (addToTitle && (style & FWS_ADDTOTITLE) && doc)
        text = doc->title();
    if (text != this->text())
        setText(text);
    if (MdiFrameWnd* frame = mdiFrame(); frame && frame->mdiGetActiveHwnd() == m_hwnd)
        frame->onUpdateFrameTitle(true);
}

void MdiChildWnd::onUpdateFrameMenu(bool, HWND, HMENU)
{
}

HWND MdiChildWnd::layoutClientWindow() const
{
    return FrameWnd::layoutClientWindow();
}

LRESULT MdiChildWnd::defWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_superProc)
        return CallWindowProc(m_superProc, m_hwnd, msg, wParam, lParam);
    return DefMDIChildProc(m_hwnd, msg, wParam, lParam);
}

LRESULT MdiChildWnd::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_MDIACTIVATE: {
        const bool activating = reinterpret_cast<HWND>(lParam) == m_hwnd;
        View* v = activeView();
        if (v)
            v->onActivateView(activating, activating ? v : nullptr, activating ? nullptr : v);
        onUpdateFrameMenu(activating, reinterpret_cast<HWND>(lParam), nullptr);
        const LRESULT r = defWindowProc(msg, wParam, lParam);
        if (MdiFrameWnd* frame = mdiFrame(); frame && (activating || lParam == 0))
            frame->onUpdateFrameTitle(true);
        return r;
    }
    case WM_SETFOCUS: {
        const LRESULT r = defWindowProc(msg, wParam, lParam);
        View* v = activeView();
        if (v && v->hwnd() && IsWindow(v->hwnd()) && GetFocus() != v->hwnd())
            SetFocus(v->hwnd());
        return r;
    }
    default:
        return FrameWnd::windowProc(msg, wParam, lParam);
    }
}

} // namespace appfw
