// Files dropped on windows: the HDROP block and its delivery.
#include "vtsys/shellapi.h"

#include "vtsys/winbase.h"
#include "wincore.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vtsys::shell {

namespace {

// The block stays locked only while it is read: callers may keep the
// HDROP across messages and free it later with DragFinish.
class DropView {
public:
    explicit DropView(HDROP drop)
        : m_handle(reinterpret_cast<HGLOBAL>(drop))
    {
        if (!drop)
            return;
        m_size = GlobalSize(m_handle);
        if (m_size < sizeof(DROPFILES))
            return;
        m_data = static_cast<const char*>(GlobalLock(m_handle));
    }
    ~DropView()
    {
        if (m_data)
            GlobalUnlock(m_handle);
    }
    DropView(const DropView&) = delete;
    DropView& operator=(const DropView&) = delete;

    const DROPFILES* header() const { return m_data ? reinterpret_cast<const DROPFILES*>(m_data) : nullptr; }

    // The names, bounded by the block so a damaged block cannot lead the
    // reader past its end.
    std::vector<std::string_view> names() const
    {
        std::vector<std::string_view> out;
        const DROPFILES* h = header();
        if (!h || h->fWide || h->pFiles < sizeof(DROPFILES) || h->pFiles >= m_size)
            return out;
        size_t at = h->pFiles;
        while (at < m_size && m_data[at] != '\0') {
            const void* end = std::memchr(m_data + at, '\0', m_size - at);
            if (!end)
                break;
            const size_t len = static_cast<size_t>(static_cast<const char*>(end) - (m_data + at));
            out.emplace_back(m_data + at, len);
            at += len + 1;
        }
        return out;
    }

private:
    HGLOBAL m_handle;
    size_t m_size = 0;
    const char* m_data = nullptr;
};

bool acceptsFiles(const core::Window& w)
{
    return (w.exStyle & WS_EX_ACCEPTFILES) != 0;
}

} // namespace

HDROP makeDrop(const std::vector<std::string>& paths, POINT pt, bool nonClient)
{
    size_t bytes = sizeof(DROPFILES) + 1;
    for (const auto& p : paths)
        bytes += p.size() + 1;
    char* base = nullptr;
    HGLOBAL block = vtsysGlobalAllocLocked(GHND, bytes, &base);
    if (!block)
        return nullptr;
    DROPFILES header {};
    header.pFiles = sizeof(DROPFILES);
    header.pt = pt;
    header.fNC = nonClient ? TRUE : FALSE;
    header.fWide = FALSE;
    std::memcpy(base, &header, sizeof header);
    size_t at = sizeof(DROPFILES);
    for (const auto& p : paths) {
        std::memcpy(base + at, p.data(), p.size());
        at += p.size() + 1; // zeroed by GHND
    }
    GlobalUnlock(block);
    return reinterpret_cast<HDROP>(block);
}

HWND dropFiles(HWND window, int x, int y, const std::vector<std::string>& paths)
{
    auto w = core::findWindow(window);
    if (!w || !w->alive())
        return nullptr;
    const RECT client = core::clientScreenRect(*w);
    const POINT screen {client.left + x, client.top + y};

    // Deepest visible descendant under the point.
    for (;;) {
        core::WindowPtr next;
        for (uint32_t c : w->children) {
            auto cw = core::findWindowId(c);
            if (!cw || !cw->alive() || cw->messageOnly || !(cw->style & WS_VISIBLE))
                continue;
            const RECT r = core::screenRect(*cw);
            if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) {
                next = cw;
                break;
            }
        }
        if (!next)
            break;
        w = next;
    }
    // Up to the nearest window that accepts files; a top-level window ends
    // the search (its owner is a different window on the screen).
    while (w && !acceptsFiles(*w)) {
        if (!w->isChild())
            return nullptr;
        w = core::findWindowId(w->parent);
    }
    if (!w || !w->alive())
        return nullptr;

    const RECT target = core::clientScreenRect(*w);
    const POINT local {screen.x - target.left, screen.y - target.top};
    const bool nonClient = local.x < 0 || local.y < 0 || screen.x >= target.right || screen.y >= target.bottom;
    HDROP drop = makeDrop(paths, local, nonClient);
    if (!drop)
        return nullptr;
    if (!PostMessage(w->hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        DragFinish(drop);
        return nullptr;
    }
    return w->hwnd();
}

} // namespace vtsys::shell

VT_EXPORT void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    auto w = vtsys::core::findWindow(hWnd);
    if (!w || !w->alive())
        return;
    if (fAccept)
        w->exStyle |= WS_EX_ACCEPTFILES;
    else
        w->exStyle &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
}

VT_EXPORT UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    vtsys::shell::DropView view(hDrop);
    const auto names = view.names();
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(names.size());
    if (iFile >= names.size())
        return 0;
    const std::string_view name = names[iFile];
    if (!lpszFile)
        return static_cast<UINT>(name.size());
    if (cch == 0)
        return 0;
    const size_t n = std::min<size_t>(name.size(), cch - 1);
    std::memcpy(lpszFile, name.data(), n);
    lpszFile[n] = '\0';
    return static_cast<UINT>(n);
}

VT_EXPORT BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt)
{
    vtsys::shell::DropView view(hDrop);
    const DROPFILES* h = view.header();
    if (!h)
        return FALSE;
    if (lppt)
        *lppt = h->pt;
    return h->fNC ? FALSE : TRUE;
}

VT_EXPORT void DragFinish(HDROP hDrop)
{
    if (hDrop)
        GlobalFree(reinterpret_cast<HGLOBAL>(hDrop));
}
