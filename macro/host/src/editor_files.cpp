// The editor's files: opening, showing, closing and saving the modules the
// editor holds.
#include "host_state.h"

#include "vtbase/file.h"

#include <algorithm>

namespace vtbas::macrohost {

// The editor window shows the active module's text.
static void showActive()
{
    Host& h = host();
    auto it = h.editor.find(h.active);
    frame().setText(it == h.editor.end() ? std::string() : it->second.text);
    frame().setTitle(h.active.empty() ? kCaption : std::string(kCaption) + " - " + displayName(h.active));
    // The margin shows the marks of the module shown.
    frame().clearMarks(CEMARK_BREAKPOINT | CEMARK_RUNNING);
    if (auto bp = h.dbg.breakpoints.find(h.active); bp != h.dbg.breakpoints.end())
        for (int line : bp->second)
            frame().markLine(line, CEMARK_BREAKPOINT, true);
    if (h.dbg.stopped && h.dbg.module == h.active)
        frame().markLine(h.dbg.line, CEMARK_RUNNING, true);
    else if (h.dbg.shownLine > 0 && h.running)
        frame().markLine(h.dbg.shownLine, CEMARK_RUNNING, true);
}

void activate(const std::string& path)
{
    Host& h = host();
    if (!h.editor.count(path) || h.active == path)
        return;
    h.active = path;
    showActive();
}

void textChanged(const std::string& path)
{
    if (path == host().active)
        showActive();
}

bool openInEditor(const std::string& path, bool reload)
{
    if (path.empty())
        return false;
    Host& h = host();
    const bool known = h.editor.count(path) != 0;
    EditorFile& file = h.editor[path];
    if (known && (file.modified || !reload))
        return true;
    std::string text;
    if (vtbase::readRegularFile(path, text, vtbase::kLargestMacroFile) != 0) {
        h.editor.erase(path);
        return false;
    }
    file.text = std::move(text);
    if (!known)
        h.order.push_back(path);
    if (h.active.empty())
        activate(path);
    else
        textChanged(path);
    return true;
}

void closeInEditor(const std::string& path)
{
    Host& h = host();
    h.editor.erase(path);
    h.order.erase(std::remove(h.order.begin(), h.order.end(), path), h.order.end());
    auto it = h.compiled.find(path);
    if (it != h.compiled.end() && it->second.engine != h.running) {
        if (entry())
            entry()->destroy(it->second.engine);
        h.compiled.erase(it);
    }
    if (h.active == path) {
        h.active.clear();
        if (h.editor.count(h.currentScript))
            h.active = h.currentScript;
        else if (!h.order.empty())
            h.active = h.order.front();
        showActive();
    }
}

bool saveInEditor(const std::string& path)
{
    auto it = host().editor.find(path);
    if (it == host().editor.end())
        return false;
    if (!writeFileAtomic(path, it->second.text)) {
        box(format(kCannotSave, path), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    it->second.modified = false;
    return true;
}

} // namespace vtbas::macrohost
