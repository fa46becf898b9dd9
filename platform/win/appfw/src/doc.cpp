// Documents, views and the multiple-document template.
#include "appfw/app.h"
#include "appfw/doc.h"
#include "vtbase/file.h"

#include <algorithm>
#include <unistd.h>

namespace appfw {

namespace {

std::string fileNamePart(const std::string& path)
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

HWND mainHwnd()
{
    Application* a = Application::instance();
    return (a && a->mainWindow()) ? a->mainWindow()->hwnd() : nullptr;
}

} // namespace

// ---- Document -------------------------------------------------------------

Document::Document() = default;

Document::~Document()
{
    for (View* v : m_views)
        v->m_document = nullptr;
    m_views.clear();
    if (m_template)
        m_template->removeDocument(this);
}

void Document::setTitle(const std::string& title)
{
    m_title = title;
    std::vector<FrameWnd*> frames;
    for (View* v : m_views)
        if (FrameWnd* f = v->parentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (FrameWnd* f : frames)
        f->onUpdateFrameTitle(true);
}

void Document::setPathName(const std::string& path, bool setTitleToo)
{
    m_pathName = path;
    if (setTitleToo)
        setTitle(fileNamePart(path));
}

void Document::addView(View* view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    if (view->m_document && view->m_document != this)
        view->m_document->removeView(view);
    m_views.push_back(view);
    view->m_document = this;
}

void Document::removeView(View* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_document = nullptr;
    if (m_autoDelete && m_views.empty() && !m_closing)
        onCloseDocument();
}

void Document::updateAllViews(View* sender, LPARAM hint)
{
    const std::vector<View*> views = m_views;
    for (View* v : views)
        if (v != sender)
            v->onUpdate(sender, hint);
}

bool Document::onNewDocument()
{
    deleteContents();
    m_pathName.clear();
    setModifiedFlag(false);
    return true;
}

bool Document::onOpenDocument(const std::string& path)
{
    // The file must at least be a readable file (a pipe is not waited on);
    // reading it is the derived class's.
    int fd = -1;
    if (vtbase::openRegularFile(path, UINT64_MAX, fd) != 0)
        return false;
    ::close(fd);
    deleteContents();
    setModifiedFlag(false);
    return true;
}

bool Document::onSaveDocument(const std::string&)
{
    setModifiedFlag(false);
    return true;
}

void Document::onCloseDocument()
{
    if (m_closing)
        return;
    const bool autoDel = m_autoDelete;
    m_autoDelete = false;
    m_closing = true;
    while (!m_views.empty()) {
        View* v = m_views.front();
        if (FrameWnd* f = v->parentFrame())
            f->destroyFrame();
        else
            v->destroyWindow();
        // A view that outlives its window is let go here.
        if (!m_views.empty() && m_views.front() == v)
            removeView(v);
    }
    deleteContents();
    m_closing = false;
    m_autoDelete = autoDel;
    if (autoDel)
        delete this;
}

bool Document::canCloseFrame(FrameWnd* frame)
{
    for (View* v : m_views)
        if (v->parentFrame() != frame)
            return true; // another frame keeps the document open
    return saveModified();
}

bool Document::saveModified()
{
    if (!isModified())
        return true;
    Application* a = Application::instance();
    const std::string caption = a ? a->appName() : std::string();
    const std::string text = "Save changes to " + (m_title.empty() ? std::string("Untitled") : m_title) + "?";
    switch (MessageBox(mainHwnd(), text.c_str(), caption.c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return false;
    case IDYES:
        return doSave(m_pathName);
    default:
        return true;
    }
}

bool Document::doSave(const std::string& path)
{
    // There is no file dialog at this level: a document without a path
    // cannot be saved by the framework.
    if (path.empty())
        return false;
    if (!onSaveDocument(path))
        return false;
    if (path != m_pathName)
        setPathName(path);
    return true;
}

// ---- View -----------------------------------------------------------------

View::View() = default;

View::~View()
{
    if (m_document)
        m_document->removeView(this);
}

FrameWnd* View::parentFrame() const
{
    if (!m_hwnd)
        return nullptr;
    return dynamic_cast<FrameWnd*>(Window::fromHandle(GetParent(m_hwnd)));
}

void View::onInitialUpdate()
{
    onUpdate(nullptr, 0);
}

void View::onUpdate(View*, LPARAM)
{
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

void View::onDraw(HDC)
{
}

void View::onActivateView(bool activate, View* activateView, View*)
{
    if (!activate || activateView != this || !m_hwnd)
        return;
    HWND active = GetActiveWindow();
    if ((!active || active == GetAncestor(m_hwnd, GA_ROOT)) && GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
}

bool View::preCreateWindow(CREATESTRUCT&)
{
    return true;
}

LRESULT View::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* ctx = cs ? static_cast<CreateContext*>(cs->lpCreateParams) : nullptr;
        if (ctx && ctx->currentDoc)
            ctx->currentDoc->addView(this);
        return defWindowProc(msg, wParam, lParam);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(m_hwnd, &ps);
        onDraw(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        if (FrameWnd* f = parentFrame(); f && f->activeView() == this)
            f->setActiveView(nullptr, false);
        return defWindowProc(msg, wParam, lParam);
    default:
        return Window::windowProc(msg, wParam, lParam);
    }
}

void View::postNcDestroy()
{
    Window::postNcDestroy();
}

// ---- MultiDocTemplate -------------------------------------------------------

MultiDocTemplate::MultiDocTemplate(
    UINT resourceId, DocumentFactory newDocument, FrameFactory newFrame, ViewFactory newView)
    : m_resourceId(resourceId)
    , m_newDocument(std::move(newDocument))
    , m_newFrame(std::move(newFrame))
    , m_newView(std::move(newView))
{
}

MultiDocTemplate::~MultiDocTemplate()
{
    for (Document* d : m_documents)
        d->m_template = nullptr;
}

void MultiDocTemplate::addDocument(Document* doc)
{
    if (!doc || std::find(m_documents.begin(), m_documents.end(), doc) != m_documents.end())
        return;
    if (doc->m_template && doc->m_template != this)
        doc->m_template->removeDocument(doc);
    m_documents.push_back(doc);
    doc->m_template = this;
}

void MultiDocTemplate::removeDocument(Document* doc)
{
    auto it = std::find(m_documents.begin(), m_documents.end(), doc);
    if (it == m_documents.end())
        return;
    m_documents.erase(it);
    doc->m_template = nullptr;
}

MdiFrameWnd* MultiDocTemplate::mainFrame() const
{
    if (m_mainFrame)
        return m_mainFrame;
    Application* a = Application::instance();
    return a ? dynamic_cast<MdiFrameWnd*>(a->mainWindow()) : nullptr;
}

Document* MultiDocTemplate::createNewDocument()
{
    Document* doc = m_newDocument ? m_newDocument() : nullptr;
    if (doc)
        addDocument(doc);
    return doc;
}

MdiChildWnd* MultiDocTemplate::createNewFrame(Document* doc, FrameWnd*)
{
    MdiFrameWnd* main = mainFrame();
    if (!main || !m_newFrame)
        return nullptr;
    MdiChildWnd* frame = m_newFrame();
    if (!frame)
        return nullptr;
    CreateContext ctx;
    ctx.newView = m_newView;
    ctx.currentDoc = doc;
    ctx.newDocTemplate = this;
    frame->setAutoDelete(true);
    if (!frame->loadFrame(m_resourceId, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, main, &ctx)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void MultiDocTemplate::initialUpdateFrame(FrameWnd* frame, Document* doc, bool makeVisible)
{
    if (frame)
        frame->initialUpdateFrame(doc, makeVisible);
}

Document* MultiDocTemplate::openDocumentFile(const char* path, bool makeVisible)
{
    Document* doc = createNewDocument();
    if (!doc)
        return nullptr;
    const bool autoDel = doc->autoDelete();
    doc->setAutoDelete(false);
    MdiChildWnd* frame = createNewFrame(doc, nullptr);
    doc->setAutoDelete(autoDel);
    auto stillOpen
        = [this](Document* d) { return std::find(m_documents.begin(), m_documents.end(), d) != m_documents.end(); };
    auto discard = [&]() {
        if (frame)
            frame->destroyFrame();
        // Without a view nothing deleted the document.
        if (stillOpen(doc) && doc->views().empty())
            delete doc;
    };
    if (!frame) {
        discard();
        return nullptr;
    }
    if (!path) {
        setDefaultTitle(doc);
        if (!doc->onNewDocument()) {
            discard();
            return nullptr;
        }
    } else {
        if (!doc->onOpenDocument(path)) {
            discard();
            return nullptr;
        }
        doc->setPathName(path);
    }
    initialUpdateFrame(frame, doc, makeVisible);
    return stillOpen(doc) ? doc : nullptr;
}

void MultiDocTemplate::setDefaultTitle(Document* doc)
{
    if (!doc)
        return;
    std::string name;
    char buf[512] = {};
    Application* a = Application::instance();
    if (LoadString(a ? a->instanceHandle() : nullptr, m_resourceId, buf, sizeof buf) > 0) {
        // "window title\ndocument name\n..."
        std::string s(buf);
        const auto first = s.find('\n');
        if (first != std::string::npos) {
            const auto second = s.find('\n', first + 1);
            name = s.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        }
    }
    if (name.empty())
        name = "Untitled";
    doc->setTitle(name + std::to_string(++m_untitledCount));
}

bool MultiDocTemplate::saveAllModified()
{
    const std::vector<Document*> docs = m_documents;
    for (Document* d : docs)
        if (std::find(m_documents.begin(), m_documents.end(), d) != m_documents.end() && !d->saveModified())
            return false;
    return true;
}

void MultiDocTemplate::closeAllDocuments(bool)
{
    // Closing one document may close others (shared frames): take them one
    // by one from the live list.
    while (!m_documents.empty()) {
        Document* d = m_documents.front();
        d->onCloseDocument();
        if (!m_documents.empty() && m_documents.front() == d) {
            // A document that does not delete itself is only let go.
            removeDocument(d);
        }
    }
}

} // namespace appfw
